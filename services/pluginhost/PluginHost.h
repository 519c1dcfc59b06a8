// The plug-in host: a process-wide library with a procedural interface. It
// keeps a registry of suites (named, versioned tables of procedures), the
// plug-in records with their property lists, the adapters that drive
// plug-ins, the accesses to loaded plug-in code, a string pool and a block
// allocator. BRInit starts it, BRTerm ends it; everything runs on the
// application's main thread.
//
// Every name the host compares is a pooled string: two pooled strings are
// equal exactly when their addresses are.
#pragma once

#include <cstddef>
#include <cstdint>

using BRErr = std::int32_t;

constexpr BRErr BRCode(const char (&c)[5])
{
    return static_cast<BRErr>((static_cast<std::uint32_t>(static_cast<unsigned char>(c[0])) << 24) |
                              (static_cast<std::uint32_t>(static_cast<unsigned char>(c[1])) << 16) |
                              (static_cast<std::uint32_t>(static_cast<unsigned char>(c[2])) << 8) |
                              static_cast<std::uint32_t>(static_cast<unsigned char>(c[3])));
}

// The host's errors; 0 is success.
namespace brerr {
constexpr BRErr kOutOfMemory = -148;
constexpr BRErr kParam = BRCode("Parm");
constexpr BRErr kSuiteNotFound = BRCode("S!Fd");
constexpr BRErr kSuiteExists = BRCode("SExi");
constexpr BRErr kInternalVersionZero = BRCode("SIVs");
constexpr BRErr kSuiteReleased = BRCode("SRel");
constexpr BRErr kSuiteListChanged = BRCode("SLIt");
constexpr BRErr kProcsNotProvided = BRCode("PiH0");
constexpr BRErr kPluginNotFound = BRCode("P!Fd");
constexpr BRErr kNoAdapter = BRCode("?Adp");
constexpr BRErr kPluginListChanged = BRCode("PiLI");
constexpr BRErr kPropertyListChanged = BRCode("BPrI");
constexpr BRErr kCannotAdd = BRCode("TAdd");
constexpr BRErr kNoHostFile = BRCode("AdHo");
constexpr BRErr kCannotAcquire = BRCode("!Acq");
constexpr BRErr kAlreadyReleased = BRCode("AlRl");
constexpr BRErr kAlreadyInside = BRCode("AISC");
constexpr BRErr kNotAllowed = BRCode("NBRP");
constexpr BRErr kAdapterExists = BRCode("AdEx");
constexpr BRErr kAdapterListChanged = BRCode("BdAL");
constexpr BRErr kCannotSwitchNow = BRCode("!Now");
constexpr BRErr kDebugNotEnabled = BRCode("!Nbl");
// A property list resource whose counts or lengths run past its end.
constexpr BRErr kBadPropertyList = BRCode("PLbd");
// A plug-in's reply to "Plug-in Purge": caches were purged.
constexpr BRErr kPurged = BRCode("pFls");
// Platform status codes of the resource chains.
constexpr BRErr kBadParam = -50;
constexpr BRErr kIOError = -36;
constexpr BRErr kResourceFileNotFound = -193;
} // namespace brerr

// Property vendor and keys the host reads (vendor CRVN, id 0).
namespace brprop {
constexpr std::int32_t kVendor = BRCode("CRVN");
constexpr std::int32_t kName = BRCode("pinm");
constexpr std::int32_t kExports = BRCode("expt");
constexpr std::int32_t kCodeEntry = BRCode("mi32");
constexpr std::int32_t kAdapterProtocol = BRCode("adpt");
constexpr std::int32_t kAccessFlags = BRCode("AcpM");
constexpr std::int32_t kKeepLoaded = BRCode("StsP");
} // namespace brprop

struct BRPlugin;
struct BRPluginList;
struct BRPluginListIterator;
struct BRPropertyList;
struct BRProperty;
struct BRPropertyListIterator;
struct BRSuite;
struct BRSuiteList;
struct BRSuiteListIterator;
struct BRAccess;
struct BRAdapter;
struct BRAdapterList;
struct BRAdapterListIterator;
struct BRFileList;
struct BRStringPool;
struct BRResourceChain;
struct BRHostProcedures;
struct BRBasicSuite;

// A property record: vendor, key, id and the length of the data that
// follows at offset 16, padded to a multiple of 4.
struct PIProperty {
    std::int32_t vendorID;
    std::int32_t propertyKey;
    std::int32_t propertyID;
    std::int32_t propertyLength;
};
static_assert(sizeof(PIProperty) == 16);
inline const unsigned char* PIPropertyData(const PIProperty* p)
{
    return reinterpret_cast<const unsigned char*>(p) + sizeof(PIProperty);
}
// A property list resource: version, count, then the properties.
struct PIPropertyList {
    std::int32_t version;
    std::int32_t count;
};

// A file-system reference: identifies one item (its device and node).
struct BRFileReference {
    unsigned char bytes[80];
};

// A path (at most 300 bytes with its NUL) followed by the item's reference.
struct BRPlatformFileSpecification {
    char path[300];
    BRFileReference reference;
};
static_assert(sizeof(BRPlatformFileSpecification) == 380);

// The entry procedure of a plug-in.
using BREntryProc = BRErr (*)(const char* caller, const char* selector, void* message);

// The header of every message record handed to a plug-in.
struct BRMessageHeader {
    std::uint32_t check;  // BRCk
    std::uint32_t unused;
    BRPlugin* self;
    void* globals;
    const BRBasicSuite* basic;
};
static_assert(sizeof(BRMessageHeader) == 32);
constexpr std::uint32_t kBRMessageCheck = 0x4252436B;

// "BR Access" messages ("Reload", "Unload").
struct BRAccessMessage {
    BRMessageHeader d;
    std::int32_t when;  // 1 started, 3 final shut-down passes, else 0
    std::int32_t unused;
};

// "BR Properties" messages ("Acquire", "Release").
struct BRPropertiesMessage {
    BRMessageHeader d;
    std::int32_t vendor;
    std::int32_t key;
    std::int32_t id;
    std::int32_t unused;
    PIProperty* property;
    std::int32_t refCon;
    std::int32_t cacheable;
};
static_assert(sizeof(BRPropertiesMessage) == 64);

// The flush procedure: the host passes the pooled type "BR Flush Access" and
// the access, and flushes it when `flush` comes back non-zero.
using BRFlushProc = BRErr (*)(const char* type, void* item, std::int32_t* flush);

// The adapter message ("BR Adapters" caller).
struct BRAdapterMessage {
    BRMessageHeader d;
    BRAdapter* adapter;
    BRPlugin* plugin;
    std::int32_t result;
    std::int32_t vendor;
    std::int32_t key;
    std::int32_t id;
    PIProperty* property;
    BRFlushProc flushProc;
    std::int32_t count;
    std::int32_t unused1;
    BRSuiteList* suiteList;
    BRSuite* suite;
    BRPlugin* suiteHost;
    const void* suiteProcs;
    std::int32_t acquired;
    std::int32_t unused2;
    const char* caller;
    const char* selector;
    void* message;
};
static_assert(sizeof(BRAdapterMessage) == 152);

// ---- the host procedure record (null entries take the defaults)
struct BRHostProcedures {
    void* hostData;
    void* (*extAllocate)(std::size_t size, void* hostData);
    void (*extFree)(void* block, void* hostData);
    void* (*extReallocate)(void* block, std::size_t size, void* hostData);
    void* (*intAllocate)(std::size_t size, void* hostData);
    void (*intFree)(void* block, void* hostData);
    void* (*intReallocate)(void* block, std::size_t size, void* hostData);
    void (*startupNotify)(std::int32_t event, void* data, void* hostData);
    void (*shutdownNotify)(std::int32_t event, void* data, void* hostData);
    void (*assertTrap)(const char* message, void* hostData);
    void (*throwTrap)(BRErr error, void* hostData);
    void (*debugTrap)(const char* message, void* hostData);
    BRErr (*allocateStringPool)(BRStringPool** out);
    BRErr (*freeStringPool)(BRStringPool* pool);
    BRErr (*makeWString)(BRStringPool* pool, const char* string, const char** out);
    BRStringPool* hostStringPool;
    std::uint8_t (*filterEvent)(std::int32_t event, const BRPlatformFileSpecification* item);
    void* reserved1;
    BRErr (*overrideStartup)(BRPlugin* plugin);
    BRErr (*pluginAccessLookup)(BRPlugin* plugin, BRAccess** out);
    void* reserved2;
};

// Notification events.
constexpr std::int32_t kBREventFilterItem = 0;
constexpr std::int32_t kBREventFilterSkip = 3;
constexpr std::int32_t kBREventStartupFailed = 4;
constexpr std::int32_t kBREventAboutToStart = 5;

// ---- suites (procedure tables, in slot order)
struct BRBasicSuite {
    BRErr (*AcquireSuite)(const char* name, std::int32_t apiVersion, const void** out);
    BRErr (*ReleaseSuite)(const char* name, std::int32_t apiVersion);
    std::uint8_t (*IsEqual)(const char* a, const char* b);
    BRErr (*AllocateBlock)(std::size_t size, void** out);
    BRErr (*FreeBlock)(void* block);
    BRErr (*ReallocateBlock)(void* block, std::size_t newSize, void** out);
    BRErr (*Undefined)();
};

struct BRBlocksSuite {
    BRErr (*AllocateBlock)(std::size_t size, const char* label, void** out);
    BRErr (*FreeBlock)(void* block);
    BRErr (*ReallocateBlock)(void* block, std::size_t newSize, const char* label, void** out);
};

struct BRBlockDebugSuite {
    BRErr (*GetBlockDebugEnabled)(std::int32_t* out);
    BRErr (*SetBlockDebugEnabled)(std::int32_t enabled);
    BRErr (*GetFirstBlock)(void** out);
    BRErr (*GetNextBlock)(void* block, void** out);
    BRErr (*GetBlockDebug)(void* block, const char** out);
};

struct BRStringsSuite {
    BRErr (*AllocateStringPool)(BRStringPool** out);
    BRErr (*FreeStringPool)(BRStringPool* pool);
    BRErr (*MakeWString)(BRStringPool* pool, const char* string, const char** out);
};

struct BRSuitesSuite {
    BRErr (*AllocateSuiteList)(BRStringPool* pool, BRPluginList* plugins, BRSuiteList** out);
    BRErr (*FreeSuiteList)(BRSuiteList* list);
    BRErr (*AddSuite)(BRSuiteList* list, BRPlugin* host, const char* name, std::int32_t apiVersion,
                      std::int32_t internalVersion, const void* procs, BRSuite** out);
    BRErr (*AcquireSuite)(BRSuiteList* list, const char* name, std::int32_t apiVersion, std::int32_t internalVersion,
                          const void** out);
    BRErr (*ReleaseSuite)(BRSuiteList* list, const char* name, std::int32_t apiVersion, std::int32_t internalVersion);
    BRErr (*FindSuite)(BRSuiteList* list, const char* name, std::int32_t apiVersion, std::int32_t internalVersion,
                       BRSuite** out);
    BRErr (*NewSuiteListIterator)(BRSuiteList* list, BRSuiteListIterator** out);
    BRErr (*NextSuite)(BRSuiteListIterator* iterator, BRSuite** out);
    BRErr (*DeleteSuiteListIterator)(BRSuiteListIterator* iterator);
    BRErr (*GetSuiteHost)(BRSuite* suite, BRPlugin** out);
    BRErr (*GetSuiteName)(BRSuite* suite, const char** out);
    BRErr (*GetSuiteAPIVersion)(BRSuite* suite, std::int32_t* out);
    BRErr (*GetSuiteInternalVersion)(BRSuite* suite, std::int32_t* out);
    BRErr (*GetSuiteProcs)(BRSuite* suite, const void** out);
    BRErr (*GetSuiteAcquireCount)(BRSuite* suite, std::int32_t* out);
};

struct BRPluginsSuite {
    BRErr (*AllocatePluginList)(BRStringPool* pool, BRPluginList** out);
    BRErr (*FreePluginList)(BRPluginList* list);
    BRErr (*AddPlugin)(BRPluginList* list, const BRPlatformFileSpecification* file, const PIPropertyList* properties,
                       const char* adapterName, void* adapterInfo, BRPlugin** out);
    BRErr (*NewPluginListIterator)(BRPluginList* list, BRPluginListIterator** out);
    BRErr (*NextPlugin)(BRPluginListIterator* iterator, BRPlugin** out);
    BRErr (*DeletePluginListIterator)(BRPluginListIterator* iterator);
    BRErr (*GetPluginListNeededSuiteAvailable)(BRPluginList* list, std::int32_t* out);
    BRErr (*GetHostPluginEntry)(BRPlugin* plugin, BREntryProc* out);
    BRErr (*GetPluginFileSpecification)(BRPlugin* plugin, BRPlatformFileSpecification* out);
    BRErr (*GetPluginPropertyList)(BRPlugin* plugin, BRPropertyList** out);
    BRErr (*GetPluginGlobals)(BRPlugin* plugin, void** out);
    BRErr (*SetPluginGlobals)(BRPlugin* plugin, void* globals);
    BRErr (*GetPluginStarted)(BRPlugin* plugin, std::int32_t* out);
    BRErr (*SetPluginStarted)(BRPlugin* plugin, std::int32_t started);
    BRErr (*GetPluginSkipShutdown)(BRPlugin* plugin, std::int32_t* out);
    BRErr (*SetPluginSkipShutdown)(BRPlugin* plugin, std::int32_t skip);
    BRErr (*GetPluginBroken)(BRPlugin* plugin, std::int32_t* out);
    BRErr (*SetPluginBroken)(BRPlugin* plugin, std::int32_t broken);
    BRErr (*GetPluginAdapter)(BRPlugin* plugin, BRAdapter** out);
    BRErr (*GetPluginAdapterInfo)(BRPlugin* plugin, void** out);
    BRErr (*SetPluginAdapterInfo)(BRPlugin* plugin, void* info);
    BRErr (*FindPluginProperty)(BRPlugin* plugin, std::int32_t vendor, std::int32_t key, std::int32_t id,
                                PIProperty** out);
    BRErr (*GetPluginName)(BRPlugin* plugin, const char** out);
    BRErr (*SetPluginName)(BRPlugin* plugin, const char* name);
    BRErr (*GetNamedPlugin)(const char* name, BRPlugin** out);
    BRErr (*SetPluginPropertyList)(BRPlugin* plugin, struct BRFile* file);
    BRErr (*GetPluginHostInfo)(BRPlugin* plugin, void** out);
    BRErr (*SetPluginHostInfo)(BRPlugin* plugin, void* info);
};

struct BRPropertiesSuite {
    BRErr (*AllocatePropertyList)(BRPropertyList** out);
    BRErr (*FreePropertyList)(BRPropertyList* list);
    BRErr (*AddProperties)(BRPropertyList* list, const PIPropertyList* properties, std::int32_t refCon,
                           std::int32_t cacheable);
    BRErr (*AddProperty)(BRPropertyList* list, std::int32_t vendor, std::int32_t key, std::int32_t id,
                         const PIProperty* data, std::int32_t refCon, std::int32_t cacheable, BRProperty** out);
    BRErr (*FindProperty)(BRPropertyList* list, std::int32_t vendor, std::int32_t key, std::int32_t id,
                          BRProperty** out);
    BRErr (*NewPropertyListIterator)(BRPropertyList* list, BRPropertyListIterator** out);
    BRErr (*NextProperty)(BRPropertyListIterator* iterator, BRProperty** out);
    BRErr (*DeletePropertyListIterator)(BRPropertyListIterator* iterator);
    BRErr (*GetPropertyPIProperty)(BRProperty* property, PIProperty** out);
    BRErr (*GetPropertyRefCon)(BRProperty* property, std::int32_t* out);
    BRErr (*GetPropertyCacheable)(BRProperty* property, std::int32_t* out);
    BRErr (*GetPropertyAllocatedByPlugin)(BRProperty* property, std::int32_t* out);
    std::uint8_t (*HasMultiplePropertyLists)(BRPropertyList* list);
    BRErr (*GetNextPropertyList)(BRPropertyList* list, BRPropertyList** out);
    BRErr (*FindPropertyLocal)(BRPropertyList* list, std::int32_t vendor, std::int32_t key, std::int32_t id,
                               BRProperty** out);
};

struct BRInterfaceSuite {
    BRErr (*SendMessage)(BRPlugin* plugin, const char* caller, const char* selector, void* message,
                         std::int32_t* result);
    BRErr (*SetupMessageData)(BRPlugin* plugin, BRMessageHeader* message);
    BRErr (*EmptyMessageData)(BRPlugin* plugin, BRMessageHeader* message);
    BRErr (*StartupExport)(BRPluginList* list, const char* name, std::int32_t version, std::int32_t* started);
};

struct BRAccessInfo {
    BRResourceChain* resourceChain;
    void* resourceAccess;
    std::uint32_t lastUse;
};

struct BRAccessSuite {
    BRErr (*AcquirePlugin)(BRPlugin* plugin, BRAccess** out);
    BRErr (*ReleasePlugin)(BRAccess* access);
    BRErr (*GetPluginAccess)(BRPlugin* plugin, BRAccess** out);
    BRErr (*GetAccessPlugin)(BRAccess* access, BRPlugin** out);
    BRErr (*GetAccessEntry)(BRAccess* access, BREntryProc* out);
    BRErr (*GetAccessCount)(BRAccess* access, std::int32_t* out);
    BRErr (*GetAccessInfo)(BRAccess* access, BRAccessInfo* out);
    BRErr (*GetPluginResourceAccess)(BRPlugin* plugin, void** out);
    BRErr (*SetPluginResourceAccess)(BRPlugin* plugin, void* access);
    BRErr (*CallPlugin)(BRAccess* access, const char* caller, const char* selector, void* message,
                        std::int32_t* result);
    BRErr (*GetCurrentPlugin)(BRPlugin** out);
    BRErr (*SetCurrentPlugin)(BRPlugin* plugin);
};

struct BRAdaptersSuite {
    BRErr (*AllocateAdapterList)(BRStringPool* pool, BRAdapterList** out);
    BRErr (*FreeAdapterList)(BRAdapterList* list);
    BRErr (*AddAdapter)(BRAdapterList* list, BRPlugin* host, const char* name, std::int32_t version, BRAdapter** out);
    BRErr (*FindAdapter)(BRAdapterList* list, const char* name, BRAdapter** out);
    BRErr (*NewAdapterListIterator)(BRAdapterList* list, BRAdapterListIterator** out);
    BRErr (*NextAdapter)(BRAdapterListIterator* iterator, BRAdapter** out);
    BRErr (*DeleteAdapterListIterator)(BRAdapterListIterator* iterator);
    BRErr (*GetAdapterHost)(BRAdapter* adapter, BRPlugin** out);
    BRErr (*GetAdapterName)(BRAdapter* adapter, const char** out);
    BRErr (*GetAdapterVersion)(BRAdapter* adapter, std::int32_t* out);
};

struct BRResourceChainSuite {
    BRErr (*OpenResChain)(const BRFileReference* reference, std::int32_t flag, BRResourceChain* out);
    BRErr (*CloseResChain)(BRResourceChain* chain);
    BRErr (*CurResChain)(std::int16_t* out);
    BRErr (*UseResChain)(BRResourceChain* chain);
};

struct BRRuntimeSuite {
    BRErr (*GetRuntimeStringPool)(BRStringPool** out);
    BRErr (*GetRuntimeSuiteList)(BRSuiteList** out);
    BRErr (*GetRuntimeFileList)(BRFileList** out);
    BRErr (*GetRuntimePluginList)(BRPluginList** out);
    BRErr (*GetRuntimeAdapterList)(BRAdapterList** out);
    BRErr (*GetRuntimeHostProcs)(BRHostProcedures** out);
    BRErr (*GetRuntimePluginsFolder)(BRPlatformFileSpecification* out);
    BRErr (*GetRuntimeHostFileSpec)(BRPlatformFileSpecification* out);
};

struct BRCachesSuite {
    BRErr (*FlushCaches)(BRFlushProc flushProc, std::int32_t* count);
};

// The resource chain record: a resource file number (-1: none) and the
// bundle it was opened from.
struct BRResourceChain {
    std::int16_t refNum;
    struct BRURL* url;
};

// ---- start-up and shut-down
// `procs` may be null (the defaults); `pluginsFolder` may be null (no
// folder is scanned); option bit 0 switches block debugging on. Nested
// starts are counted; only the last BRTerm ends the host.
BRErr BRInit(BRHostProcedures* procs, const BRPlatformFileSpecification* pluginsFolder, std::int32_t options);
BRErr BRTerm();
// The number of BRInit calls not yet undone by BRTerm.
std::int32_t BRStartCount();

// The host's own suite tables (valid whether or not the host runs).
const BRBasicSuite& BRBasicSuiteProcs();
const BRBlocksSuite& BRBlocksSuiteProcs();
const BRBlockDebugSuite& BRBlockDebugSuiteProcs();
const BRStringsSuite& BRStringsSuiteProcs();
const BRSuitesSuite& BRSuitesSuiteProcs();
const BRPluginsSuite& BRPluginsSuiteProcs();
const BRPropertiesSuite& BRPropertiesSuiteProcs();
const BRInterfaceSuite& BRInterfaceSuiteProcs();
const BRAccessSuite& BRAccessSuiteProcs();
const BRAdaptersSuite& BRAdaptersSuiteProcs();
const BRResourceChainSuite& BRResourceChainSuiteProcs();
const BRRuntimeSuite& BRRuntimeSuiteProcs();
const BRCachesSuite& BRCachesSuiteProcs();

// Pools a string on the given (null: the host's) pool.
BRErr BRMakeWString(BRStringPool* pool, const char* string, const char** out);

// Checks a property list resource of `size` bytes: every count and length
// must lie inside it, and the host's own properties (name, exports, code
// entry) must be well formed. 0 or kBadPropertyList.
BRErr BRCheckPropertyList(const void* data, std::size_t size);

// Reads the property list of a plug-in file: the exported data symbol
// "BRPluginProperties" of the shared object, checked against the symbol's
// size, copied into a block the caller frees with the Blocks suite. The file
// must be a regular shared object the user or the system owns, that no one
// else may change, in a folder no one else may change.
BRErr BRReadPluginFileProperties(const char* path, PIPropertyList** out);

// Adds a plug-in of the built-in adapter for each file of the file list
// that carries a property list (the runtime lists when null). Files that are
// not loadable plug-ins are passed over; the number added goes to `added`.
BRErr BRRegisterFilePlugins(BRFileList* files, BRPluginList* plugins, std::int32_t* added);

// Adds a plug-in whose code is an entry procedure inside the application.
BRErr BRAddHostPlugin(BRPluginList* list, BREntryProc entry, BRResourceChain* resourceChain,
                      const char* adapterName, void* adapterInfo, BRPlugin** out, const char* name);

// Flushes accesses (level 0, 1 or 2) with the flush procedure (null: always
// agree); `count` receives the number destroyed.
BRErr brFlushAccesses(BRFlushProc flushProc, std::int32_t* count, std::int32_t level);

// The number of live blocks of the block allocator.
std::int32_t BRLiveBlockCount();

// Makes a file specification (path and reference) for an existing item;
// false when the path is too long or the item cannot be read.
bool BRMakeFileSpecification(const char* path, BRPlatformFileSpecification* out);
