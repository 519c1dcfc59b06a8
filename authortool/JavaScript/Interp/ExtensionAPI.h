/* The C interface of native extension libraries.
 *
 * A library is a shared object ("*.so") in an "External Libraries" folder of
 * the configuration folders. Its script name is the leading run of letters,
 * digits and "_" of its file name ("My-Ext.so" is "My"). It may export:
 *
 *   void HV_InitWrapper(HVCallbacks* table, uint32_t size);  size is 416
 *   void HV_RegisterClasses(HVContext* cx, HVObject* global, HVObject* extra);
 *   void HV_Terminate(void);   before the script engine ends
 *
 * The table's slot 0 is the library's own "Extension" object: its functions
 * are defined there (DefineFunction) and scripts call them by its name
 * ("My.add(2, 3)"). Values are 64-bit words the host gives and takes back;
 * they stay valid until the native call that received them returns.
 * Strings the host returns (ValueToString, ValueToBytes, ValueToUCString)
 * are the host's copies, valid until that call returns too.
 *
 * Natives are called as
 *   HVBool native(HVContext* cx, HVObject* thisObject, uint32_t argc,
 *                 HVValue* argv, HVValue* rval);
 * and answer 1 for success; a native that answers 0 after ReportError stops
 * the script with that text.
 *
 * RegisterClassJSAPI defines a class on the object given (null: the calling
 * script's window; the global HV_RegisterClasses is given: every window)
 * from its constructor, finalizer (which may read its class data and must
 * run no script), methods, static methods and property tables; its objects
 * keep one pointer of the library's (SetClassData, GetClassData). A table's
 * property calls its getter with the value last set (undefined at first)
 * and reads what it answers in *vp, and calls its setter with the value
 * being set and keeps what it answers; both get the property's tiny id as
 * the id. Flag 0x02 makes it read-only, 0x01 enumerable, 0x04 permanent.
 * The add-property hook is told of each property added to an object of the
 * class (what it answers in *vp becomes the new property's value; 0 refuses
 * the addition), the delete-property hook of each
 * deletion (*vp is true; answering false in it keeps the property). A
 * class with a get-property or set-property hook makes its objects pass
 * every read of a property (*vp holds the value read, and what the hook
 * answers in it is read) and every write (*vp holds the value, and what the
 * hook answers is written) through them; ids are the property names, or
 * numbers for elements. Such an object is a stand-in for the object that
 * keeps the class data: natives and the get and set hooks are given the
 * stand-in, the add and delete hooks and the finalizer the object behind
 * it, and SetClassData and GetClassData take either.
 */
#ifndef KESTO_EXTENSION_API_H
#define KESTO_EXTENSION_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HVContext HVContext;
typedef struct HVObject HVObject;
typedef uint64_t HVValue;
typedef int32_t HVBool;
typedef uint16_t HVChar;
typedef HVBool (*HVNative)(HVContext* cx, HVObject* obj, uint32_t argc, HVValue* argv, HVValue* rval);

/* Class hooks of a registered class (RegisterClassJSAPI). */
typedef HVBool (*HVPropertyOp)(HVContext* cx, HVObject* obj, HVValue id, HVValue* vp);
typedef void (*HVFinalizeOp)(HVContext* cx, HVObject* obj);

typedef struct HVPropertySpec {
    const char* name;
    int8_t tinyid;
    uint8_t flags;
    HVPropertyOp getter;
    HVPropertyOp setter;
} HVPropertySpec;

typedef struct HVFunctionSpec {
    const char* name;
    HVNative call;
    uint16_t nargs;
    uint16_t flags;
    uint32_t extra;
} HVFunctionSpec;

typedef struct JS_ClassSpec {
    uint32_t size; /* must be 104 */
    uint32_t padding0;
    const char* name;
    HVNative constructor;
    uint8_t nargs;
    uint8_t padding1[7];
    HVFinalizeOp finalize;
    HVPropertyOp addProperty;
    HVPropertyOp delProperty;
    HVPropertyOp getProperty;
    HVPropertyOp setProperty;
    HVPropertySpec* properties;
    HVFunctionSpec* methods;
    HVPropertySpec* staticProperties;
    HVFunctionSpec* staticMethods;
} JS_ClassSpec;

/* The host's table: 52 slots of 8 bytes. */
enum { kHVSlotCount = 52, kHVTableSize = 416 };

typedef struct HVCallbacks {
    void* slots[kHVSlotCount];
} HVCallbacks;

/* Slot numbers. */
enum HVSlot {
    kHV_Object = 0,
    kHV_DefineFunction = 1,      /* HVBool (HVObject*, const HVChar* name, HVNative, uint32_t argc) */
    kHV_ValueToString = 2,       /* const HVChar* (HVContext*, HVValue, uint32_t* length) */
    kHV_ValueToBytes = 3,        /* const void* (HVContext*, HVValue, uint32_t* byteCount) */
    kHV_ValueToInteger = 4,      /* HVBool (HVContext*, HVValue, int64_t* out) */
    kHV_ValueToNumber = 5,       /* HVBool (HVContext*, HVValue, double* out) */
    kHV_ValueToBoolean = 6,      /* HVBool (HVContext*, HVValue, HVBool* out) */
    kHV_ValueToObject = 7,       /* HVBool (HVContext*, HVValue, HVObject** out) */
    kHV_StringToValue = 8,       /* HVBool (HVContext*, const HVChar*, uint32_t (ignored), HVValue* out) */
    kHV_BytesToValue = 9,        /* HVBool (HVContext*, const void*, uint32_t byteCount, HVValue* out) */
    kHV_DoubleToValue = 10,      /* HVBool (HVContext*, double, HVValue* out) */
    kHV_ObjectType = 11,         /* const HVChar* (HVObject*) */
    kHV_NewArrayObject = 12,     /* HVObject* (HVContext*, uint32_t count, HVValue* values) */
    kHV_GetArrayLength = 13,     /* int64_t (HVContext*, HVObject*) */
    kHV_GetElement = 14,         /* HVBool (HVContext*, HVObject*, uint32_t index, HVValue* out) */
    kHV_SetElement = 15,         /* HVBool (HVContext*, HVObject*, uint32_t index, HVValue* value) */
    kHV_ExecuteScript = 16,      /* HVBool (HVContext*, HVObject* scope, const HVChar*, uint32_t length,
                                            const HVChar* fileName, uint32_t line, HVValue* out) */
    kHV_ReportError = 17,        /* HVBool (HVContext*, const HVChar*, uint32_t length) */
    kHV_GetJavaVM = 18,          /* int64_t (void**, void**) */
    kHV_ValueToUCString = 19,    /* const HVChar* (HVContext*, HVValue, uint32_t* length) */
    kHV_UCStringToValue = 20,    /* HVBool (HVContext*, const HVChar*, uint32_t length, HVValue* out) */
    /* Files and folders, named by file URIs ("file:///..."); old 8-bit
       entries kept for old libraries do nothing. */
    kHV_GetConfigFolderList = 21,       /* HVObject* (HVContext*, const HVChar*, const HVChar*): always null */
    kHV_ConfigFileExists = 22,          /* HVBool (const HVChar* uri) */
    kHV_OpenConfigFile = 23,            /* HVBool (const HVChar*, const HVChar*): does nothing, 1 */
    kHV_GetConfigFileAttributes = 24,   /* HVBool (const HVChar*, int64_t*, int64_t*, int64_t*, int64_t*): 1 */
    kHV_SetConfigFileAttributes = 25,   /* HVBool (const HVChar*, int64_t): does nothing, 1 */
    kHV_CreateConfigFolder = 26,        /* HVBool (const HVChar*): does nothing, 1 */
    kHV_RemoveConfigFolder = 27,        /* HVBool (const HVChar* uri) */
    kHV_DeleteConfigFile = 28,          /* HVBool (const HVChar* uri) */
    kHV_GetUCConfigFolderList = 29,     /* HVObject* (HVContext*, const HVChar* uriWithMask,
                                                      const HVChar* filter: "F" files, "D" folders, null both) */
    kHV_UCConfigFileExists = 30,        /* HVBool (const HVChar* uri) */
    kHV_OpenUCConfigFile = 31,          /* HVBool (const HVChar*, const HVChar*): always 0 */
    kHV_GetUCConfigFileAttributes = 32, /* HVBool (const HVChar* uri, int64_t* attributes, int64_t* size,
                                                   int64_t* modified, int64_t* created); each may be null */
    kHV_SetUCConfigFileAttributes = 33, /* HVBool (const HVChar* uri, int64_t attributes) */
    kHV_CreateUCConfigFolder = 34,      /* HVBool (const HVChar* uri) */
    kHV_RemoveUCConfigFolder = 35,      /* HVBool (const HVChar* uri) */
    kHV_DeleteUCConfigFile = 36,        /* HVBool (const HVChar* uri) */
    kHV_ExecuteUCScript = 37,           /* as slot 16 */
    kHV_ReadUCConfigFile = 38,          /* HVBool (HVContext*, const HVChar* uri, const HVChar* (ignored),
                                                   HVValue* text out) */
    kHV_WriteUCConfigFile = 39,         /* HVBool (const HVChar* uri, const HVChar* mode ("a" appends),
                                                   const HVChar* content, const HVChar* (ignored),
                                                   HVValue* written out) */
    kHV_ResolveUCConfigFilePath = 40,   /* HVBool (const HVChar*, const HVChar*, uint32_t): does nothing, 1 */
    kHV_CopyUCConfigFile = 41,          /* HVBool (const HVChar* from, const HVChar* to, HVValue* copied out) */
    kHV_ReportErrorByStringID = 42,     /* HVBool (HVContext*, const HVChar* id, uint32_t length) */
    kHV_RegisterClassJSAPI = 43,        /* HVObject* (HVContext*, HVObject*, HVObject* parentProto, JS_ClassSpec*) */
    kHV_SetClassData = 44,              /* HVBool (HVContext*, HVObject*, void*) */
    kHV_GetClassData = 45,              /* void* (HVContext*, HVObject*) */
    kHV_ValueToUTFString = 46,          /* const char* (HVContext*, HVValue, uint32_t*): always null */
    kHV_UTFStringToValue = 47,          /* HVBool (HVContext*, const char*, uint32_t (ignored), HVValue* out) */
    kHV_LoadInternalString = 48,        /* HVChar* (HVContext*, const char* key) */
    kHV_PlatformPathToURI = 49,         /* const HVChar* (HVContext*, const HVChar* path) */
    kHV_URIToPlatformPath = 50,         /* const HVChar* (HVContext*, const HVChar* uri) */
    kHV_DecomposeUnicodePath = 51       /* HVChar* (HVContext*, const HVChar* path), a copy */
};

#ifdef __cplusplus
}
#endif

#endif
