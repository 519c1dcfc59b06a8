// Thread, event, semaphore and critical-section primitives for the LZMA
// encoder's threaded match finder, built on Boost threads, mutexes and
// condition variables.
//
// Every primitive is one opaque handle (a pointer to its object). The SDK
// waits on threads, events and semaphores through Handle_WaitObject and closes
// every kind through HandlePtr_Close; both find the kind of a handle in one
// process-wide registry that every create fills and every close empties.
// Results follow the SDK: 0 for success, non-zero for failure.
#pragma once

#include <stdint.h>

enum HandleType : int32_t {
  kHandleThread = 1,
  kHandleSemaphore = 2,
  kHandleEvent = 3,
  kHandleCriticalSection = 4,
};

typedef void* CThread;
typedef void* CEvent;
typedef void* CAutoResetEvent;
typedef void* CManualResetEvent;
typedef void* CSemaphore;
typedef void* CCriticalSection;

// The worker function: one pointer argument; its 32-bit result is ignored.
typedef uint32_t (*KestoThreadFunc)(void*);

// Result of Handle_WaitObject when the waiting thread was interrupted.
constexpr uint32_t kWaitInterrupted = 0xFFFFFFFFu;

// Creates an event: manualReset == 1 keeps it signalled after a wait until
// Event_Reset; initSignaled == 1 starts it signalled.
int Event_Create(CEvent* p, int manualReset, int initSignaled);

extern "C" {
int Thread_Create(CThread* p, KestoThreadFunc func, void* param);
int AutoResetEvent_CreateNotSignaled(CAutoResetEvent* p);
int Event_Set(CEvent* p);
int Event_Reset(CEvent* p);
int Semaphore_Create(CSemaphore* p, uint32_t initCount, uint32_t maxCount);
int Semaphore_Release1(CSemaphore* p);
int CriticalSection_Init(CCriticalSection* p);
void CriticalSection_Enter(CCriticalSection* p);
void CriticalSection_Leave(CCriticalSection* p);
uint32_t Handle_WaitObject(void* handle);
int HandlePtr_Close(void** handle);
}
