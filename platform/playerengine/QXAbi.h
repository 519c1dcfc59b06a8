// The boundary between the application and a player library (a shared
// library loaded at run time that holds one player engine): the player
// handle, the host callback table the application hands to every library,
// the player function table each library fills, their slot numbers and the
// records that cross with them. Plain C layouts only: the two sides are
// built apart.
//
// A library exports "ExternalPlayer_Initialize" (QXEntryPoint): it keeps the
// host table, fills its own table and answers 0 (anything else: failure).
// Every player slot takes the player handle first.
#pragma once

#include <cstddef>
#include <cstdint>

class PlayerInstance;

// One player: the library's own data, then the host object that plays it.
struct QXP {
    void* playerData;
    PlayerInstance* instance;
};
static_assert(sizeof(QXP) == 16 && offsetof(QXP, instance) == 8);

// Results of the host callbacks and of some player operations.
using QXError = std::int32_t;
enum : QXError {
    kQXNoError = 0,
    kQXFailed = 1,      // failure, or not handled
    kQXNoHandle = 2,    // no player handle was passed
    kQXNoPlayer = 3,    // the host object has no player
    kQXNoInstance = 4,  // the handle has no host object
    kQXNoSlot = 5,      // the player library does not offer the operation
};

using QXCursor = std::int32_t;
using QXPlayerError = std::int32_t;
using QXPlayerType = std::int32_t;

struct QXPoint {
    double x, y;
};
struct QXVector3D {
    double x, y, z;
};
struct QXMatrix {
    double a, b, c, d, tx, ty;
};

// An offscreen bitmap a player draws into (32 bits a pixel).
struct QXBitmap {
    std::uint64_t reserved0 = 0;
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
    void* bits = nullptr;           // the first pixel row
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 32;
    std::int32_t rowBytes = 0;
    std::uint8_t reserved3 = 0;
    std::uint8_t reserved4[3] = {};
    std::int32_t pixelFormat = 7;   // 7 without alpha, 8 with alpha
};
static_assert(offsetof(QXBitmap, bits) == 16 && offsetof(QXBitmap, rowBytes) == 36 &&
              offsetof(QXBitmap, pixelFormat) == 44);

// An input event: a type and two values (a point as x and y for the mouse
// types), then what text input uses: the text (not zero-ended) and the
// marked text's selected range.
struct QXEvent {
    std::int32_t type = 0;
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::int32_t subKind = 0;       // text input: 0 insert, 1 set marked text, 2 unmark
    const char16_t* text = nullptr;
    std::int64_t textLength = 0;
    std::int64_t rangeLocation = 0;
    std::int64_t rangeLength = 0;
};
static_assert(offsetof(QXEvent, text) == 16 && sizeof(QXEvent) == 48);

// A stream of bytes the host delivers for a request of the player.
struct QXStream {
    void* notifyData = nullptr;
    std::uint64_t reserved = 0;
    const char* url = nullptr;
    void* playerData = nullptr;
};
static_assert(offsetof(QXStream, url) == 16);

// Slots hold function pointers of the types below, stored as this one.
using QXSlot = void (*)();

constexpr std::size_t kQXAFunctionSlots = 167;
constexpr std::size_t kQXPFunctionSlots = 220;

struct QXAFunctionTable {
    QXSlot entries[kQXAFunctionSlots];
};
static_assert(sizeof(QXAFunctionTable) == 1336);

struct QXPFunctionTable {
    QXSlot entries[kQXPFunctionSlots];
};
static_assert(sizeof(QXPFunctionTable) == 1760);

// The host callback slots.
enum QXASlot : std::size_t {
    kQXA_InstanceHasInputFocus = 0,
    kQXA_MemAlloc = 1,
    kQXA_MemFree = 2,
    kQXA_GetWindowSize = 3,
    kQXA_BltToScreen = 4,
    kQXA_InvalidateRect = 5,
    kQXA_FillBackground = 6,
    kQXA_RequestResize = 7,
    kQXA_SetCursor = 8,
    kQXA_GetWindowHandle = 9,
    kQXA_GetBitmapHandle = 10,
    kQXA_Trace = 11,
    kQXA_SendError = 12,
    kQXA_AskToKillScript = 13,
    kQXA_LockBits = 14,
    kQXA_UnlockBits = 15,
    kQXA_CustomAction = 16,
    kQXA_SendDebugInfo = 17,
    kQXA_PlayerStartDebugger = 18,
    kQXA_SetupActionsThreadState = 19,
    kQXA_UnSetupActionsThreadState = 20,
    kQXA_HVExecute = 21,
    kQXA_HVEndCommand = 22,
    kQXA_CallFunction = 23,
    kQXA_GetPlayerId = 24,
    kQXA_FSCommand = 25,
    kQXA_RequestUrl = 26,
    kQXA_SoundData = 27,
    kQXA_RequestUrlBytes = 36,
    kQXA_BuildEdges = 37,
    kQXA_UnlockSharedBitmap = 38,
    kQXA_PlayerIsAborting = 44,
};

// The host callbacks' types.
namespace qxa {
using InstanceHasInputFocus = bool (*)(QXP*);
using MemAlloc = void* (*)(int size);
using MemFree = int (*)(void* p);
using GetWindowSize = QXError (*)(QXP*, std::int32_t& width, std::int32_t& height);
using BltToScreen = QXError (*)(QXP*, std::int32_t, std::int32_t, std::int32_t, std::int32_t);
using InvalidateRect = QXError (*)(QXP*, std::int32_t, std::int32_t, std::int32_t, std::int32_t);
using FillBackground = QXError (*)(QXP*, std::int32_t, std::int32_t, std::int32_t);
using RequestResize = QXError (*)(QXP*, std::int32_t, std::int32_t);
using SetCursor = QXError (*)(QXP*, QXCursor);
using GetWindowHandle = void* (*)(QXP*);
using GetBitmapHandle = void* (*)(QXP*);
using Trace = QXError (*)(QXP*, const char*);
using SendError = QXError (*)(QXP*, QXPlayerError, const char*);
using AskToKillScript = bool (*)(QXP*);
using LockBits = QXError (*)(QXP*, void**);
using UnlockBits = QXError (*)(QXP*);
using CustomAction = QXError (*)(QXP*, std::int32_t code, const char* name, const char* value, char** result);
using SendDebugInfo = QXError (*)(QXP*, const char*);
using PlayerStartDebugger = QXError (*)(QXP*, std::int32_t);
using ThreadState = QXError (*)(QXP*);
using HVExecute = void (*)(QXP*, const char* script, char** result);
using HVEndCommand = void (*)(QXP*, const char*, const char*);
using CallFunction = QXError (*)(QXP*, const char* request, char** result);
using GetPlayerId = QXError (*)(QXP*, char** result);
using FSCommand = bool (*)(QXP*, const char* command, const char* arguments);
using RequestUrl = bool (*)(QXP*, const char* url, bool*, const char*, const char*, void* data, unsigned long length,
                            const char*);
using SoundData = double (*)(QXP*, const void* data, std::int32_t, std::int32_t, std::int32_t, double);
using RequestUrlBytes = void* (*)(QXP*, const char* url, unsigned long& length);
using BuildEdges = void (*)(QXP*, void*, unsigned long, void*);
using UnlockSharedBitmap = void (*)(QXP*, QXBitmap*);
using PlayerIsAborting = std::int32_t (*)(QXP*);
} // namespace qxa

// The player slots the host calls.
enum QXPSlot : std::size_t {
    kQXP_Shutdown = 1,           // no argument
    kQXP_CreatePlayer = 2,
    kQXP_DeletePlayer = 3,
    kQXP_SetBitmap = 4,          // (QXBitmap*): 0 when taken
    kQXP_HandleEvent = 5,        // (QXEvent*)
    kQXP_IsPlaying = 6,
    kQXP_TotalFrames = 7,
    kQXP_CurrentFrame = 8,
    kQXP_GotoFrame = 9,
    kQXP_Play = 10,
    kQXP_StopPlay = 11,
    kQXP_SetRect = 12,           // (top, left, bottom, right) in pixels
    kQXP_UpdateCursor = 13,
    kQXP_ScaleChange = 14,       // (double): before a bitmap of the new size
    kQXP_OpenStream = 15,        // (QXStream*)
    kQXP_WriteStream = 16,       // (QXStream*, bytes, length)
    kQXP_CloseStream = 17,       // (QXStream*, failed)
    kQXP_KestoVersion = 18,
    kQXP_GetZoomRect = 21,
    kQXP_SetZoomRect = 22,
    kQXP_LoadMovie = 23,
    kQXP_SetVariable = 30,
    kQXP_KillEdittextFocus = 39,
    kQXP_GetMovieBounds = 40,
    kQXP_ClearScript = 42,
    kQXP_SetLoop = 43,
    kQXP_GetLoop = 44,
    kQXP_SetQuality = 45,
    kQXP_GetQuality = 46,
    kQXP_PushData = 50,
    kQXP_PushDataBuf = 51,
    kQXP_AttachBitmap = 52,
    kQXP_DrawRect = 53,
    kQXP_GetScaleMode = 55,
    kQXP_SetScaleMode = 56,
    kQXP_Zoom = 57,              // (mode, factor, x, y, 0): 0 home, 1 100 percent, 3 by a factor
    kQXP_ZoomRectEmpty = 58,
    kQXP_HasEdittextFocus = 59,
    kQXP_IsRunning = 60,
    kQXP_Run = 61,
    kQXP_Suspend = 62,
    kQXP_DoPlay = 68,
    kQXP_CancelCapture = 72,
    kQXP_SetCamera = 79,
    kQXP_SetPlayerType = 80,
    kQXP_CallFunction = 81,
    kQXP_SetLangCode = 82,
    kQXP_ShowRedrawRegions = 84,
    kQXP_CallFunction2 = 85,
    kQXP_SetTransparentBackground = 89,
    kQXP_EnableRequestUrlBytes = 104,
    kQXP_SetMovieBounds = 114,
    kQXP_World3DToScreenGlobal = 115,
    kQXP_ScreenGlobalToWorld3D = 116,
    kQXP_GetSelectedTextRange = 117,
    kQXP_GetCompositionRange = 118,
    kQXP_GetTextBoundsForCharacterRange = 120,
    kQXP_CharacterIndexForPoint = 121,
    kQXP_SetDoNotDisplayWaterMark = 129,
    kQXP_StartMP4Export = 130,
    kQXP_StopMP4Export = 131,
    kQXP_CurrentMP4ExportTime = 132,
    kQXP_SetContentsScaleFactor = 133,
};

// The player slots' types (a "bool" result is the slot's 8-bit answer).
namespace qxp {
using Shutdown = void (*)();
using CreatePlayer = std::int32_t (*)(QXP*);
using DeletePlayer = void (*)(QXP*);
using SetBitmap = std::int32_t (*)(QXP*, const QXBitmap*);
using HandleEvent = std::int32_t (*)(QXP*, QXEvent*);
using IntQuery = std::int32_t (*)(QXP*);
using BoolQuery = bool (*)(QXP*);
using GotoFrame = bool (*)(QXP*, std::int32_t);
using Play = bool (*)(QXP*, std::int32_t);
using SetRect = void (*)(QXP*, std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right);
using ScaleChange = void (*)(QXP*, double);
using OpenStream = std::int32_t (*)(QXP*, QXStream*);
using WriteStream = std::int32_t (*)(QXP*, QXStream*, const std::uint8_t*, std::size_t);
using CloseStream = std::int32_t (*)(QXP*, QXStream*, std::int32_t failed);
using GetZoomRect = void (*)(QXP*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*);
using SetZoomRect = bool (*)(QXP*, std::int32_t, std::int32_t, std::int32_t, std::int32_t);
using LoadMovie = std::int32_t (*)(QXP*, std::int32_t level, const char* url, std::int32_t play);
using SetVariable = bool (*)(QXP*, char* name, char* value);
using GetMovieBounds = bool (*)(QXP*, std::int32_t* width, std::int32_t* height);
using IntSetter = bool (*)(QXP*, std::int32_t);
using PushData = bool (*)(QXP*, std::int32_t flag, std::int32_t value);
using PushDataBuf = bool (*)(QXP*, unsigned char* data, std::int32_t length);
using Zoom = bool (*)(QXP*, std::int32_t mode, std::int32_t factor, std::int32_t x, std::int32_t y, std::int32_t);
using SetCamera = bool (*)(QXP*, QXMatrix*);
using CallFunction = bool (*)(QXP*, const char* request);
using SetLangCode = void (*)(QXP*, std::int32_t code);
using ShowRedrawRegions = void (*)(QXP*);
using CallFunction2 = bool (*)(QXP*, const char* request, char** result);
using World3DToScreenGlobal = bool (*)(QXP*, QXVector3D*, QXPoint*);
using ScreenGlobalToWorld3D = bool (*)(QXP*, QXPoint*, double z, QXVector3D*);
using TextRange = std::int32_t (*)(QXP*, unsigned* start, unsigned* end);
using TextBounds = std::int32_t (*)(QXP*, unsigned, unsigned, void* bounds);
using CharacterIndex = std::int32_t (*)(QXP*, QXPoint&, unsigned* index);
using StartMP4Export = std::int32_t (*)(QXP*, const char* path, std::int32_t, std::int32_t, std::int32_t, std::int32_t);
using MP4Query = std::int32_t (*)(QXP*);
using SetContentsScaleFactor = std::int32_t (*)(QXP*, double);
// Paints top, left, bottom, right (pixels) over the bitmap's pixels.
using DrawRect = void (*)(QXP*, std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right);
} // namespace qxp

// The guard word before every text block of the host allocator, and what a
// freed block's guard becomes.
constexpr std::uint32_t kQXBlockGuard = 0x53574621;
constexpr std::uint32_t kQXBlockFreed = 0x44656164;

// The library's entry point, exported as "ExternalPlayer_Initialize".
using QXEntryPoint = std::int32_t (*)(const QXAFunctionTable* host, QXPFunctionTable* player);

template <class F>
inline F QXSlotAs(QXSlot slot)
{
    return reinterpret_cast<F>(slot);
}
template <class F>
inline QXSlot QXSlotOf(F function)
{
    return reinterpret_cast<QXSlot>(function);
}
