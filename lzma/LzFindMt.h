/* The match finder of the LZMA encoder on a thread of its own.
 *
 * The encoder's own binary-tree match finder runs on a worker thread ahead
 * of the encoder and hands it the matches of every position through a ring
 * of blocks; the encoder reads bytes straight from its input. The tree sees
 * exactly the calls it sees when the encoder drives it itself (finding the
 * matches of a position updates the tree just as skipping it does), so both
 * thread counts encode to the same bytes.
 *
 * The worker is used for input held in memory as a whole (the one-call
 * encoder); input read from a stream is searched on the caller's thread.
 * Built on the thread, semaphore and lock primitives of ThreadsBoost.h. */
#ifndef KESTO_LZ_FIND_MT_H
#define KESTO_LZ_FIND_MT_H

#include "LzFind.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _CMatchFinderMt {
  CMatchFinder *MatchFinder; /* the searching match finder, set by the encoder */
  void *state;               /* the worker, its blocks and the reader's place */
} CMatchFinderMt;

void MatchFinderMt_Construct(CMatchFinderMt *p);
/* Stops the worker and frees the blocks; the searching match finder is the
 * encoder's to free. */
void MatchFinderMt_Destruct(CMatchFinderMt *p, ISzAlloc *alloc);
SRes MatchFinderMt_Create(CMatchFinderMt *p, UInt32 historySize, UInt32 keepAddBufferBefore, UInt32 matchMaxLen,
                          UInt32 keepAddBufferAfter, ISzAlloc *alloc);
void MatchFinderMt_CreateVTable(CMatchFinderMt *p, IMatchFinder *vTable);
/* Stops the worker once the encoder is done with the input. */
void MatchFinderMt_ReleaseStream(CMatchFinderMt *p);

#ifdef __cplusplus
}
#endif

#endif
