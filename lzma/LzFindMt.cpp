/*
 * Runs a match finder ahead of its caller and replays the results through the same function table.
 * Init decides for each input whether a worker is started; if not, every table function forwards
 * to the searching match finder on the calling thread. With a worker, the match finder belongs to
 * that thread, and the caller's side works from its own start, total and consumed. Records travel
 * in a ring of blocks, and two semaphores pass each block between the threads, so its contents
 * need no lock. Whatever touches the match finder again must call StopWorker first.
 */
#include "LzFindMt.h"

#include "lzma/ThreadsBoost.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Matches of one position: a count of words, then that many words (length,
// distance pairs). The encoder's array holds at most this many.
constexpr UInt32 kMaxWordsPerPosition = 273 * 2 + 2 + 1;
// Counted in words, not bytes: 65536 words of four bytes make 256 KiB a block and 1 MiB for the
// ring.
constexpr UInt32 kBlockWords = 1u << 16;
constexpr int kBlocks = 4;

struct Block {
  std::vector<UInt32> words;
  UInt32 used = 0;       // words written
  UInt32 positions = 0;  // positions described
};

struct State {
  CMatchFinder* base = nullptr;
  IMatchFinder search{};  // the searching match finder's own functions

  // Threaded when the whole input is in memory.
  bool threaded = false;
  const Byte* start = nullptr;  // the reader's first byte
  UInt32 total = 0;             // positions the input has
  UInt32 consumed = 0;          // positions the encoder has taken

  Block blocks[kBlocks];
  int readBlock = -1;  // block being read, -1 none yet
  UInt32 readWord = 0;
  UInt32 readPositions = 0;

  CThread thread = nullptr;
  CSemaphore freeBlocks = nullptr;
  CSemaphore filledBlocks = nullptr;
  std::atomic<bool> stop{false};
  std::atomic<bool> failed{false};
};

// The table's functions must be given the CMatchFinderMt as their object, not the searching match
// finder it wraps.
State* Of(void* object) { return static_cast<State*>(static_cast<CMatchFinderMt*>(object)->state); }

uint32_t Worker(void* param) {
  State* s = static_cast<State*>(param);
  UInt32 produced = 0;
  int next = 0;
  while (produced < s->total) {
    if (Handle_WaitObject(s->freeBlocks) != 0)
      break;
    if (s->stop.load())
      break;
    Block& b = s->blocks[next];
    b.used = 0;
    b.positions = 0;
    // Leaves room for the largest record, 549 words and its count, before searching, as GetMatches
    // writes straight into the block. The last record can thus start at word 64986.
    while (produced < s->total && b.used + kMaxWordsPerPosition + 1 <= kBlockWords) {
      const UInt32 n = s->search.GetMatches(s->base, b.words.data() + b.used + 1);
      b.words[b.used] = n;
      b.used += n + 1;
      ++b.positions;
      ++produced;
    }
    // Hands the block over; the worker does not touch it again until the reader has released it.
    Semaphore_Release1(&s->filledBlocks);
    next = (next + 1) % kBlocks;
  }
  return 0;
}

void StopWorker(State* s) {
  if (!s->thread)
    return;
  // Set before the wake-up below, so that a worker roused from its wait sees the flag and leaves
  // without filling a block.
  s->stop.store(true);
  // Wake a worker waiting for a free block.
  for (int i = 0; i < kBlocks; ++i)
    Semaphore_Release1(&s->freeBlocks);
  Handle_WaitObject(s->thread);
  HandlePtr_Close(&s->thread);
  HandlePtr_Close(&s->freeBlocks);
  HandlePtr_Close(&s->filledBlocks);
}

// The next position's record; null when the input has no more.
const UInt32* NextRecord(State* s) {
  if (s->consumed >= s->total || s->failed.load())
    return nullptr;
  if (s->readBlock < 0 || s->readPositions == s->blocks[s->readBlock].positions) {
    // The block just finished goes back to the worker only now, because the record returned last
    // still pointed into it. On the first call there is none to return.
    if (s->readBlock >= 0)
      Semaphore_Release1(&s->freeBlocks);
    if (Handle_WaitObject(s->filledBlocks) != 0) {
      s->failed.store(true);
      return nullptr;
    }
    s->readBlock = (s->readBlock + 1) % kBlocks;
    s->readWord = 0;
    s->readPositions = 0;
  }
  const Block& b = s->blocks[s->readBlock];
  const UInt32* record = b.words.data() + s->readWord;
  // Steps over the count and its words: a record with a count of 4 moves the reader on by 5.
  s->readWord += record[0] + 1;
  ++s->readPositions;
  return record;
}

void Init(void* object) {
  State* s = Of(object);
  StopWorker(s);
  s->search.Init(s->base);
  s->threaded = false;
  s->stop.store(false);
  s->failed.store(false);
  // Also resets the place within the block: with -1, the first NextRecord takes block 0 and clears
  // readWord and readPositions.
  s->readBlock = -1;
  s->consumed = 0;
  CMatchFinder* base = s->base;
  if (!base->directInput || !base->streamEndWasReached)
    return;
  // Copied before the worker starts, since its searches move the match finder's own position.
  s->start = base->buffer;
  s->total = base->streamPos - base->pos;
  for (Block& b : s->blocks) {
    try {
      b.words.resize(kBlockWords);
    } catch (const std::bad_alloc&) {
      return;  // searched on this thread instead
    }
  }
  if (Semaphore_Create(&s->freeBlocks, kBlocks, kBlocks) != 0)
    return;
  if (Semaphore_Create(&s->filledBlocks, 0, kBlocks) != 0) {
    HandlePtr_Close(&s->freeBlocks);
    return;
  }
  if (Thread_Create(&s->thread, Worker, s) != 0) {
    HandlePtr_Close(&s->freeBlocks);
    HandlePtr_Close(&s->filledBlocks);
    s->thread = nullptr;
    return;
  }
  s->threaded = true;
}

Byte GetIndexByte(void* object, Int32 index) {
  State* s = Of(object);
  if (!s->threaded)
    return s->search.GetIndexByte(s->base, index);
  // The signed sum allows a negative index: after the first GetMatches consumed is 1, and index -1
  // reads start[0], the position just searched.
  return s->start[static_cast<ptrdiff_t>(s->consumed) + index];
}

UInt32 GetNumAvailableBytes(void* object) {
  State* s = Of(object);
  if (!s->threaded)
    return s->search.GetNumAvailableBytes(s->base);
  return s->total - s->consumed;
}

const Byte* GetPointerToCurrentPos(void* object) {
  State* s = Of(object);
  if (!s->threaded)
    return s->search.GetPointerToCurrentPos(s->base);
  return s->start + s->consumed;
}

UInt32 GetMatches(void* object, UInt32* distances) {
  State* s = Of(object);
  if (!s->threaded)
    return s->search.GetMatches(s->base, distances);
  const UInt32* record = NextRecord(s);
  ++s->consumed;
  if (!record)
    return 0;
  std::memcpy(distances, record + 1, record[0] * sizeof(UInt32));
  return record[0];
}

void Skip(void* object, UInt32 count) {
  State* s = Of(object);
  if (!s->threaded) {
    s->search.Skip(s->base, count);
    return;
  }
  // The worker has already searched these positions, so skipping just discards their records.
  while (count-- > 0) {
    NextRecord(s);
    ++s->consumed;
  }
}

}  // namespace

extern "C" {

void MatchFinderMt_Construct(CMatchFinderMt* p) {
  p->MatchFinder = nullptr;
  p->state = nullptr;
}

void MatchFinderMt_Destruct(CMatchFinderMt* p, ISzAlloc*) {
  if (State* s = static_cast<State*>(p->state)) {
    StopWorker(s);
    delete s;
  }
  p->state = nullptr;
}

SRes MatchFinderMt_Create(CMatchFinderMt* p, UInt32 historySize, UInt32 keepAddBufferBefore, UInt32 matchMaxLen,
                          UInt32 keepAddBufferAfter, ISzAlloc* alloc) {
  if (!p->state) {
    p->state = new (std::nothrow) State;
    if (!p->state)
      return SZ_ERROR_MEM;
  }
  State* s = static_cast<State*>(p->state);
  // A worker from an earlier input may still be using the match finder that is set up anew below.
  StopWorker(s);
  s->base = p->MatchFinder;
  if (!MatchFinder_Create(s->base, historySize, keepAddBufferBefore, matchMaxLen, keepAddBufferAfter, alloc))
    return SZ_ERROR_MEM;
  MatchFinder_CreateVTable(s->base, &s->search);
  return SZ_OK;
}

void MatchFinderMt_CreateVTable(CMatchFinderMt*, IMatchFinder* vTable) {
  vTable->Init = Init;
  vTable->GetIndexByte = GetIndexByte;
  vTable->GetNumAvailableBytes = GetNumAvailableBytes;
  vTable->GetPointerToCurrentPos = GetPointerToCurrentPos;
  vTable->GetMatches = GetMatches;
  vTable->Skip = Skip;
}

void MatchFinderMt_ReleaseStream(CMatchFinderMt* p) {
  if (State* s = static_cast<State*>(p->state))
    StopWorker(s);
}

}  // extern "C"
