// The records of the plug-in host and the operations its parts share. Every
// record below is allocated zeroed through brIntAllocateBlock, so its fields
// start as zero or null.
#pragma once

#include "services/pluginhost/PluginHost.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// A retained reference to a file or bundle path.
struct BRURL {
    std::int32_t refs;
    std::string path;
};
BRURL* brMakeURL(const std::string& path);
BRURL* brRetainURL(BRURL* url);
void brReleaseURL(BRURL* url);
bool brEqualURL(const BRURL* a, const BRURL* b);

// Plug-in flags.
constexpr std::uint32_t kPluginStarted = 1u << 0;
constexpr std::uint32_t kPluginBroken = 1u << 1;
constexpr std::uint32_t kPluginProvidesSuites = 1u << 2;
constexpr std::uint32_t kPluginInAccessMessage = 1u << 3;
constexpr std::uint32_t kPluginInInterfaceMessage = 1u << 4;
constexpr std::uint32_t kPluginSkipShutdown = 1u << 5;
constexpr std::uint32_t kPluginStartupCompleted = 1u << 6;

struct BRPlugin {
    BRPlugin* next;
    const char* name;
    BRURL* fileURL;
    BREntryProc hostEntry;
    BRResourceChain* hostResChain;
    BRPropertyList* properties;
    std::uint32_t flags;
    void* globals;
    BRAdapter* adapter;
    void* hostInfo;
    void* adapterInfo;
    void* resourceAccess;
};

struct BRPluginList {
    BRPlugin* head;
    std::int32_t count;
    std::int32_t stamp;
    BRStringPool* pool;
    std::uint8_t neededSuiteAvailable;
};

struct BRPluginListIterator {
    BRPluginList* list;
    BRPlugin* current;
    std::int32_t stamp;
    std::int32_t begun;
};

struct BRPropertyList {
    BRPropertyList* next;
    BRProperty* head;
    std::int32_t count;
    std::int32_t stamp;
};

struct BRProperty {
    BRProperty* next;
    std::int32_t vendor;
    std::int32_t key;
    std::int32_t id;
    PIProperty* data;
    std::int32_t refCon;
    std::int32_t cacheable;
    std::int32_t hostAllocated;
};

struct BRPropertyListIterator {
    BRPropertyList* list;
    BRProperty* current;
    std::int32_t stamp;
    std::int32_t begun;
};

struct BRFile {
    BRFile* next;
    BRPlatformFileSpecification item;  // the path and its reference
    BRURL* url;                        // bundles (folders) only
    std::int32_t type;
    std::int32_t creator;
    std::int32_t itemFlags;
    BRPropertyList* properties;
    std::int32_t addNumber;
};

struct BRSeenFolder {
    BRSeenFolder* next;
    BRPlatformFileSpecification item;
};

struct BRFileList {
    BRFile* head;
    BRFile* tail;
    std::int32_t count;
    std::int32_t stamp;
    BRSeenFolder* seen;
    std::int32_t seenCount;
};

struct BRSuite {
    BRPlugin* host;
    const char* name;
    std::int32_t apiVersion;
    std::int32_t internalVersion;
    const void* procs;
    std::int32_t acquireCount;
    BRAccess* access;
};

struct BRSearchedSuite {
    BRSearchedSuite* next;
    const char* name;
    std::int32_t apiVersion;
};

struct BRSuiteList {
    std::map<std::tuple<const char*, std::int32_t, std::int32_t>, BRSuite*> suites;
    std::map<std::tuple<const char*, std::int32_t>, std::int32_t> newest;
    BRSearchedSuite* searched = nullptr;
    std::int32_t count = 0;
    std::int32_t stamp = 0;
    BRStringPool* pool = nullptr;
    BRPluginList* plugins = nullptr;
};

struct BRSuiteListIterator {
    bool begun = false;
    std::tuple<const char*, std::int32_t, std::int32_t> position;
    BRSuiteList* list = nullptr;
    std::int32_t stamp = 0;
};

struct BRFileAccess {
    BRFileAccess* next;
    std::int32_t uses;
    BRResourceChain chain;
    BRURL* url;
    void* code;  // the loaded shared object
};

struct BRAccess {
    BRAccess* next;
    BRPlugin* plugin;
    BREntryProc entry;
    std::int32_t count;
    std::uint32_t lastUse;
    BRFileAccess* fileAccess;
};

struct BRAdapter {
    BRAdapter* next;
    const char* name;
    std::int32_t version;
    std::uint32_t flags;  // bit 0: speaks the version 1 protocol
    BRPlugin* host;
    std::int32_t started;
};

struct BRAdapterList {
    BRAdapter* head;
    std::int32_t count;
    std::int32_t stamp;
    BRStringPool* pool;
};

struct BRAdapterListIterator {
    BRAdapterList* list;
    BRAdapter* current;
    std::int32_t stamp;
    std::int32_t begun;
};

// ---- the pooled names made at start-up
struct BRNames {
    const char* properties;    // "BR Properties"
    const char* acquire;       // "Acquire"
    const char* release;       // "Release"
    const char* interface_;    // "BR Interface"
    const char* startup;       // "Startup"
    const char* shutdown;      // "Shutdown"
    const char* about;         // "About"
    const char* adapters;      // "BR Adapters"
    const char* startUp;       // "Start up"
    const char* shutDown;      // "Shut down"
    const char* disposeInfo;   // "Dispose info"
    const char* findProperty;  // "Find property"
    const char* flush;         // "Flush"
    const char* adapterAbout;  // "About" (the same pooled string)
    const char* acquireSuite;  // "Acquire Suite"
    const char* releaseSuite;  // "Release Suite"
    const char* registerPlugins;
    const char* loadPlugin;
    const char* releasePlugin;
    const char* sendMessage;
    const char* access;        // "BR Access"
    const char* reload;        // "Reload"
    const char* unload;        // "Unload"
    const char* adapterName;   // "Brambel 2 Adapter"
    const char* flushAccess;   // "BR Flush Access"
    const char* cache;         // "BR Cache"
    const char* purge;         // "Plug-in Purge"
};

// ---- process-wide state
struct BRGlobals {
    BRHostProcedures* procs = nullptr;
    BRStringPool* pool = nullptr;
    bool hostSuppliedPool = false;
    BRFileList* files = nullptr;
    BRAdapterList* adapters = nullptr;
    BRPluginList* plugins = nullptr;
    BRSuiteList* suites = nullptr;
    BRAdapter* builtInAdapter = nullptr;
    const BRBasicSuite* hostBasic = nullptr;
    std::int32_t startCount = 0;
    BRPlugin* currentPlugin = nullptr;
    BRPlatformFileSpecification pluginsFolder{};
    bool pluginsFolderSet = false;
    BRNames names{};
    BRAccess* accesses = nullptr;
    std::int32_t accessCount = 0;
    BRFileAccess* fileAccesses = nullptr;
    std::int32_t fileAccessCount = 0;
    std::int32_t addFilesCounter = 0;
    bool finalShutdown = false;
};
BRGlobals& brGlobals();

// ---- errors
// Passes the error to the host's throw trap and hands it back.
BRErr brThrow(BRErr error);

// ---- blocks (the block layer)
BRErr brIntAllocateBlock(std::size_t size, const char* label, void** out);
BRErr brIntFreeBlock(void* block);
template <typename T>
BRErr brNew(const char* label, T** out)
{
    void* block = nullptr;
    const BRErr error = brIntAllocateBlock(sizeof(T), label, &block);
    *out = static_cast<T*>(block);
    return error;
}
BRErr brExtAllocateBlock(std::size_t size, const char* label, void** out);
BRErr brExtFreeBlock(void* block);
BRErr brExtReallocateBlock(void* block, std::size_t size, const char* label, void** out);
BRErr brSetBlockDebug(std::int32_t enabled);
BRErr defaultAllocateStringPool(BRStringPool** out);
BRErr defaultFreeStringPool(BRStringPool* pool);
BRErr defaultMakeWString(BRStringPool* pool, const char* string, const char** out);
BRErr BRAllocateStringPool(BRStringPool** out);
BRErr BRFreeStringPool(BRStringPool* pool);
// Pools on the host's pool; null when the string is null or pooling fails.
const char* brPooled(const char* string);
// The entries of each sort block of a pool, in order.
std::vector<std::vector<const char*>> brPoolLayout(const BRStringPool* pool);

// ---- suites
BRErr BRAllocateSuiteList(BRStringPool* pool, BRPluginList* plugins, BRSuiteList** out);
BRErr BRFreeSuiteList(BRSuiteList* list);
BRErr BRAddSuite(BRSuiteList* list, BRPlugin* host, const char* name, std::int32_t apiVersion,
                 std::int32_t internalVersion, const void* procs, BRSuite** out);
BRErr BRAcquireSuite(BRSuiteList* list, const char* name, std::int32_t apiVersion, std::int32_t internalVersion,
                     const void** out);
BRErr BRReleaseSuite(BRSuiteList* list, const char* name, std::int32_t apiVersion, std::int32_t internalVersion);
BRErr BRFindSuite(BRSuiteList* list, const char* name, std::int32_t apiVersion, std::int32_t internalVersion,
                  BRSuite** out);
// The six entries the Basic suite calls through.
struct BRBasicFuncs {
    BRErr (*acquireSuite)(BRSuiteList*, const char*, std::int32_t, std::int32_t, const void**);
    BRErr (*releaseSuite)(BRSuiteList*, const char*, std::int32_t, std::int32_t);
    BRErr (*allocateBlock)(std::size_t, const char*, void**);
    BRErr (*freeBlock)(void*);
    BRErr (*reallocateBlock)(void*, std::size_t, const char*, void**);
    BRHostProcedures* procs;
};
void SetUpBasicFuncs(const BRBasicFuncs* funcs);

// ---- plug-ins and properties
BRErr BRAllocatePluginList(BRStringPool* pool, BRPluginList** out);
BRErr BRFreePluginList(BRPluginList* list);
BRErr BRAddPluginSpecification(BRPluginList* list, BRURL* url, const PIPropertyList* properties,
                               const char* adapterName, void* adapterInfo, BRPlugin** out);
BRErr BRFindPluginProperty(BRPlugin* plugin, std::int32_t vendor, std::int32_t key, std::int32_t id,
                           PIProperty** out);
BRErr BRAllocatePropertyList(BRPropertyList** out);
BRErr BRFreePropertyList(BRPropertyList* list);
BRErr BRAddProperties(BRPropertyList* list, const PIPropertyList* properties, std::int32_t refCon,
                      std::int32_t cacheable);
BRErr BRAddProperty(BRPropertyList* list, std::int32_t vendor, std::int32_t key, std::int32_t id,
                    const PIProperty* data, std::int32_t refCon, std::int32_t cacheable, BRProperty** out);
BRErr BRFindProperty(BRPropertyList* list, std::int32_t vendor, std::int32_t key, std::int32_t id,
                     BRProperty** out);
BRErr BRGetNamedPlugin(const char* name, BRPlugin** out);
// The first data byte of the plug-in's (CRVN, AcpM, 0) property, 0 without one.
std::uint8_t brAccessFlags(BRPlugin* plugin);
bool brHasProperty(BRPlugin* plugin, std::int32_t key);
// True when the export entries of an expt property hold (name, version).
bool brExportsContain(const PIProperty* exports, const char* name, std::int32_t version);
// Entry `index` of an expt property; false past the end or on a bad entry.
bool brExportAt(const PIProperty* exports, std::int32_t index, const char** name, std::int32_t* version);
// The name of a pinm property's data (null when not NUL-terminated inside it).
const char* brPropertyName(const PIProperty* property);

// ---- files
BRErr BRAllocateFileList(BRFileList** out);
BRErr BRFreeFileList(BRFileList* list);
BRErr BRAddFiles(BRFileList* list, const BRPlatformFileSpecification* folder);
BRErr brAllocateFile(BRFileList* list, BRFile** out);
BRErr brEdgeAddFiles(BRFileList* list, const BRPlatformFileSpecification* item);
BRErr brEdgeGetHostFileSpecification(BRPlatformFileSpecification* out);
std::uint8_t defaultFilterEvent(std::int32_t event, const BRPlatformFileSpecification* item);
bool brSameReference(const BRFileReference& a, const BRFileReference& b);

// ---- messages and accesses
BRErr BRSendMessage(BRPlugin* plugin, const char* caller, const char* selector, void* message,
                    std::int32_t* result);
BRErr BRAcquirePlugin(BRPlugin* plugin, BRAccess** out);
BRErr BRReleasePlugin(BRAccess* access);
BRErr BRGetPluginAccess(BRPlugin* plugin, BRAccess** out);
BRErr BRCallPlugin(BRAccess* access, const char* caller, const char* selector, void* message, std::int32_t* result);
BRErr brDestroyAccess(BRAccess* access);
BRErr brFlushPluginCaches(std::int32_t* count);
BRErr startupBrambelPlugin(BRPlugin* plugin);
bool brIsBrambelPlugin(BRPlugin* plugin);
bool brUseV1AdapterCalls(BRPlugin* plugin);
void brFillHeader(BRPlugin* plugin, BRMessageHeader* header);
BRErr brDefaultFlush(const char* type, void* item, std::int32_t* flush);
// Destroys the file access (its chain, its code, its record).
void brEdgeDestroyFileAccess(BRFileAccess* fileAccess);
BRErr brEdgeCreateAccess(BRPlugin* plugin, BRAccess* access);
// Frees every access and file access left at the end, without messages.
void brDiscardAccesses();
// A monotonic millisecond count.
std::uint32_t brTickCount();

// ---- adapters
BRErr BRAllocateAdapterList(BRStringPool* pool, BRAdapterList** out);
BRErr BRFreeAdapterList(BRAdapterList* list);
BRErr BRAddAdapter(BRAdapterList* list, BRPlugin* host, const char* name, std::int32_t version, BRAdapter** out);
BRErr BRFindAdapter(BRAdapterList* list, const char* name, BRAdapter** out);
BRErr brAdapter(const char* caller, const char* selector, void* message);
// Sends an adapter message to the adapter's host; the host's error, else
// the reply.
BRErr brSendAdapterMessage(BRAdapter* adapter, const char* selector, BRAdapterMessage* message);
BRErr brTermAdapters();
BRErr brShutdownTermBRAdapter();

// ---- resource chains
BRResourceChain* GetAppResources();
BRErr OpenResChain(BRURL* url, BRResourceChain* out);
BRErr CloseResChain(BRResourceChain* chain);
BRErr CurResChain(std::int16_t* out);
BRErr UseResChain(BRResourceChain* chain);
BRErr UseAppResChain();
BRErr BROpenResFile(BRURL* url, std::int16_t* out);
void brResetResourceChains();

// ---- the trusted-code check of the code loading
// True when the path names a regular file owned by the user or the system,
// writable by no one else, in a folder no one else may change.
bool brEdgeTrustedCodeFile(const std::string& path, std::string* why);
// Loads a shared object (RTLD_NOW | RTLD_LOCAL) after the check; null on
// failure. Code loaded to be `kept` stays mapped when it is closed.
void* brEdgeLoadCode(const std::string& path, bool keep);
