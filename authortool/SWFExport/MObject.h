// The records of a movie being built: export frames (MFrame), placements
// (MObject), characters (MCharacter), event sound records (MSound) and the
// connection records of connected placements (MConnection), and the pools
// they come from.
//
// A builder records one export frame per timeline frame it collects; each
// frame lists its placements bottom to top (prev/next). Placements that show
// the same display object in consecutive frames form a chain through
// prevInTime/nextInTime; every member of a chain has one depth. Depths are
// SWF depths before the adjustment for script-class components (1 is the
// lowest; 0 means not yet assigned).
//
// Every record lives in a pool of the movie context and is freed with it,
// never one by one: records point at each other freely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CAuthorSoundChannel;
class CDocumentPage;
class CKestoObject;
class CLinkageProps;
class CMediaSound;
class CMovieBuilder;
class FrameScriptMap;
class SwfFilterList;
struct MCharacter;
struct MConnection;
struct MObject;

struct MFrame {
  MFrame* next;
  MObject* firstObject;  // bottom
  MObject* lastObject;   // top
  CDocumentPage* page;
  int frameNumber;  // within the page, from 0
};

struct MObject {
  MFrame* frame;
  MObject* next;        // above, same frame
  MObject* prev;        // below, same frame
  MObject* nextInTime;  // the same display object in the next frame
  MObject* prevInTime;
  CKestoObject* source;
  MATRIX matrix;
  ColorTransform cxform;
  const SwfFilterList* filters;
  CAuthorSoundChannel* videoChannel;
  MCharacter* character;
  MObject* nextOfCharacter;
  uint32_t layerId;
  const CString* givenName;  // kept by the object drawn
  CString* assignedName;     // kept by the movie context
  MObject* clipPartner;      // a mask's end marker, an end marker's mask
  MConnection* connections;
  uint16_t ratio;
  uint16_t depth;
  SRGB cacheBackground;  // 0: none
  int blendMode;         // 1: normal
  bool cacheAsBitmap;
  bool visible;
  bool chainHidden;
  bool isClipEnd;

  // The first member of the placement's chain.
  MObject* FirstInChain();
  // The depth to write: the raw depth for script-class component placements
  // that share one clip (kind 12), when `raw` is set or without a table;
  // otherwise the depth shifted by the table of offsets.
  uint16_t GetAdjustedDepth(const std::vector<uint16_t>& table, bool raw) const;
  // Raises this placement's chain, and everything stacked above any of its
  // members (each at least the depth count of the placement below it
  // higher), to depth d at least. Iterative: any stack height works. A depth
  // beyond the SWF range sets s_depthOverflow and stops.
  void SetMinDepth(int d);
  static bool PicASObjListSortFn(const MObject* a, const MObject* b) { return a->depth < b->depth; }

  static constexpr int kMaxDepth = 0xFFFF;
  static bool s_RanOutOfStack;  // never set: the propagation needs no stack
  static bool s_depthOverflow;
};

struct MConnection {
  MConnection* next;
  MObject* target;
  int type;
};

struct MCharacter {
  enum Kind : int {
    kShape = 0,
    kBitmap = 1,
    kButton = 2,
    kStaticText = 4,
    kMovieClip = 6,
    kMorphShape = 7,
    kMovieClipAlike = 8,
    kEditText = 9,
    kVideo = 10,
    kSharedScriptClip = 12,  // the empty clip shared by script-class components
    kClassScriptClip = 13,   // an empty clip bound to a component's class
  };
  // Ids before and instead of a SWF character id (1 to 65535).
  enum : int { kUndefined = 0, kNothing = -1, kPart = -2, kReplaced = -3 };

  MCharacter* next;
  CKestoObject* source;
  MObject* firstObject;  // newest placement; older ones through nextOfCharacter
  MCharacter* nextPart;
  MCharacter* bucketLink;
  CMovieBuilder* childBuilder;
  CLinkageProps* linkage;
  FrameScriptMap* frameScriptMap;
  int id;
  int kind;
  uint16_t depthCount;
  bool defineInFirstFrame;
  bool beforeClassFrame;
  bool flat;  // written as one flat shape (a button's hit area)
};

struct MSound {
  MSound* next;
  CMediaSound* media;
  int id;  // 0 not yet defined, -1 nothing to export
  int size;
  int inPoint;   // 44 kHz samples, smallest over all uses
  int outPoint;  // largest over all uses
  int format;
  int kind;
  bool defineInFirstFrame;
  CLinkageProps* linkage;
  FrameScriptMap* classMap;
  bool beforeClassFrame;
};

// Fixed-size records handed out from chunks and freed all at once with the
// pool. New records are zero-initialised; New answers null when no memory is
// left.
template <class T>
class RecordPool {
 public:
  explicit RecordPool(size_t recordsPerChunk) : perChunk(recordsPerChunk) {}
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;

  T* New() {
    if (chunks.empty() || used == perChunk) {
      std::unique_ptr<T[]> chunk(new (std::nothrow) T[perChunk]());
      if (!chunk)
        return nullptr;
      try {
        chunks.push_back(std::move(chunk));
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
      used = 0;
    }
    ++count;
    return &chunks.back()[used++];
  }
  size_t Count() const { return count; }
  size_t ReservedBytes() const { return chunks.size() * perChunk * sizeof(T); }

 private:
  size_t perChunk;
  size_t used = 0;
  size_t count = 0;
  std::vector<std::unique_ptr<T[]>> chunks;
};
