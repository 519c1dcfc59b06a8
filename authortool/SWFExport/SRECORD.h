// The SWF writers.
//
// Recorder writes little-endian integers, bit-packed SWF records and raw
// blocks into an attached seekable file through a 512-byte buffer, and
// brackets each tag with a header whose length it patches when the tag ends.
// With no file attached it only counts the bytes.
//
// ScriptRecorder adds the file as a whole: the header ("FWS", "CWS" or "ZWS",
// version, file length, stage RECT, 8.8 frame rate, frame count), sprite
// timelines, the movie-level tags, the display-list tags and, at Close, the
// length patch and the compression of the body with zlib or LZMA.
//
// All integers are little-endian; coordinates are twips; MATRIX a, b, c, d
// are 16.16 fixed point; colour-transform multipliers are 8.8 (256 = 1.0).
#pragma once

#include "playerengine/Geometry.h"
#include "playerengine/Sound.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CAuthorSound;
class CFile;
class CMp3Comp;
class CNellyMoserComp;
class CPicMorphShape;
class ScriptRecorder;
struct JPEGRecordState;
struct SBitmap;
struct SBitmapCore;
struct SHAPE;
struct SHAPE_FILL;
struct SHAPE_LINE;

// Receives the text trace of the tags written while tracing is on.
class SwfTraceSink {
 public:
  virtual ~SwfTraceSink() = default;
  virtual void Dump(const char* format, ...) = 0;
};

class Recorder {
 public:
  Recorder();
  virtual ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Buffer and positions.
  void Attach(CFile* file);  // drops anything pending: attach before writing
  CFile* GetFile() const { return file; }
  int GetPos() const;
  void SetPos(int position);
  void Flush();
  void PutByte(unsigned char value);
  void PutWord(unsigned short value);
  void PutDWord(unsigned int value);
  void PutData(const void* data, int length);

  // Tags. The caller picks the header form at StartTag; a short-header tag
  // whose body grows past 62 bytes is rewritten with the long form when it ends.
  void StartTag(int code, signed char isLong);
  void FinishTag();
  // Cuts the output back to `position` (a tag start) and forgets the open
  // tag: nothing written after it stays in the file.
  void Truncate(int position);
  // Drops the open tag and everything written since its start.
  void AbandonTag();
  // Drops everything written after `position`, which lies within the open
  // tag's body or after the last tag; an open tag stays open.
  void CutBack(int position);
  int OpenTagCode() const { return tagCode; }

  // Bits, most significant first. Every bit run starts with InitBits and ends
  // with FlushBits.
  void InitBits();
  void PutBits(int value, int count);
  void FlushBits();
  static int CountBits(unsigned int value);
  static int CheckMag(int value, int minimum);

  // Records.
  void PutRect(const SRECT* rect);
  void PutMatrix(const MATRIX* matrix);
  void PutColor(SRGB color, signed char withAlpha);
  void PutColorTransform(const ColorTransform* cx, signed char withAlpha);
  void PutSoundInfo(const SoundEnvelope* envelope, int inPoint, int outPoint, int loopCount, int syncFlags);
  void PutString(const char* text);
  void PutString(const char16_t* text, bool unused = false);

  // Outline mode: every colour written is outlineColor.
  bool outlineOnly = false;
  SRGB outlineColor{};
  bool dumpTags = false;
  SwfTraceSink* dumpTarget = nullptr;

 protected:
  static constexpr int kBufferSize = 512;

  CFile* file = nullptr;
  int countedBytes = 0;
  unsigned char buffer[kBufferSize];
  int bufferLength = 0;
  int bitBuffer = 0;
  int bitsFree = 8;
  int tagCode = 0;
  int tagStart = 0;
  bool tagLong = false;

 private:
  void Reserve(int count);
  void PromoteToLongHeader(int bodyLength);
};

// Splits the MP3 bytes of a stream into SoundStreamBlock bodies on MPEG
// frame boundaries: a block takes whole frames until the samples its frames
// carry reach the target of the block; the rest waits for the next block.
class Mp3StreamRecorder {
 public:
  // Receives encoded bytes (`replay`: bytes held back, already counted).
  void PutData(const void* data, int length, bool replay);
  // Writes the held bytes into the open block while it accepts frames.
  void Replay();

  uint64_t receivedBytes = 0;
  ScriptRecorder* recorder = nullptr;
  int samplesPerBlock = 0;
  int frameSamples = 1152;
  int64_t targetSamples = 0;
  int64_t writtenSamples = 0;
  bool accepting = false;
  // Bytes held for the next block; it grows as needed.
  std::vector<uint8_t> pending;
  int silentLimit = 1;

 private:
  void Drain();
};

// The framed queue of a Nellymoser stream: the bytes of each SWF frame's
// sound as a chunk, handed out again in frames of 512 bytes.
class AudioFrameRecorder {
 public:
  static constexpr int kFrameSize = 512;
  static constexpr int kLookAhead = 1024;
  struct Chunk {
    int id;
    int64_t start;
    std::vector<uint8_t> bytes;
  };
  void Append(const void* data, int length);
  // The next 512-byte frame; false when none is ready.
  bool GetData(char** frame, int* length);
  // The chunk of the current id, or null.
  const Chunk* Current() const;

  int nextId = 0;
  int currentId = 0;
  int64_t readPosition = 0;
  std::vector<Chunk> chunks;  // oldest first

 private:
  char output[kFrameSize] = {};
};

// 0 none, 1 zlib, 2 LZMA.
enum SwfCompressionType : int32_t { kSwfCompressionNone = 0, kSwfCompressionZlib = 1, kSwfCompressionLZMA = 2 };

// The filter list of a placed object as the display-list tags use it.
class SwfFilterList {
 public:
  virtual ~SwfFilterList() = default;
  virtual int GetEnabledEffectSize() const = 0;
  // Writes the FILTER record of every enabled effect, in list order.
  virtual void WriteEnabledFilters(ScriptRecorder& recorder) const = 0;
  // Whether `other` (null: no list) describes the same effects.
  virtual bool IsEqual(const SwfFilterList* other) const = 0;
};

// The persistent data of a placed object, written at the end of PlaceObject4.
class SwfPersistentData {
 public:
  virtual ~SwfPersistentData() = default;
  virtual bool HasWritableKeys() const = 0;
  virtual void WritePersistentDataIfNeeded(ScriptRecorder* recorder) const = 0;
};

class ScriptRecorder : public Recorder {
 public:
  ScriptRecorder();
  ~ScriptRecorder() override;

  // The file header of a new movie. LZMA needs version 13 or later (else
  // zlib), zlib version 6 or later (else none).
  void Create(const SRECT* stage, int frameRate, unsigned char version, SwfCompressionType compression);
  // Rewrites the stage rectangle and, when frameRate > 0, the frame rate of a
  // file already begun, moving what follows when the RECT changes size.
  void SetHeaderData(const SRECT* stage, int frameRate);
  // Starts a timeline inside an enclosing tag: a frame-count placeholder only.
  void CreateSprite(unsigned char version, int frameRate);

  void ShowFrame();
  void SetBackgroundColor(SRGB color);
  void Protect(const char16_t* digest, bool unused);
  void Protect(const char* digest);
  void EnableTelementy(const char* digest);  // 32 raw digest bytes, or none
  void WriteFrameLabel(const char16_t* label, bool unused = false);
  void WriteFrameLabelAndBookmark(const char16_t* label, bool unused = false);

  // Ends the file (length patch, frame count, compression) or the sprite.
  void Close();
  void CompressScript();

  static void* lzmaAlloc(void* unused, size_t size);
  static void lzmaFree(void* unused, void* address);

  // Display list.
  void PlaceObject(unsigned short id, unsigned short depth, const MATRIX* matrix, const ColorTransform* cx);
  void RemoveObject(unsigned short id, unsigned short depth);
  void RemoveObject2(unsigned short depth);
  // A new placement as PlaceObject2, PlaceObject3 or PlaceObject4. With clip
  // actions the tag stays open: the caller writes CLIPACTIONS and FinishTag.
  void PlaceObject2or3(unsigned short depth, unsigned short id, const MATRIX* matrix, const ColorTransform* cx,
                       int ratio, const char16_t* name, int clipDepth, signed char hasClipActions,
                       const SwfFilterList* filters, int blendMode, signed char cacheAsBitmap,
                       const char16_t* className, signed char hasImage, bool visible, bool hasVisible,
                       const SRGB* background, const SwfPersistentData* persistentData);
  // A change of a placed object: only what changed is written; nothing at all
  // when nothing changed.
  void MoveObject(unsigned short depth, unsigned short oldId, unsigned short newId, const MATRIX* oldMatrix,
                  const MATRIX* newMatrix, const ColorTransform* oldColor, const ColorTransform* newColor,
                  int oldRatio, int newRatio, const SwfFilterList* oldFilters, const SwfFilterList* newFilters,
                  int oldBlend, int newBlend, signed char oldCache, signed char newCache, bool oldVisible,
                  bool newVisible, const SRGB* oldBackground, const SRGB* newBackground);

  // Shapes (see ShapeWrite.cpp). The shape's edges get visit marks and line
  // indexes without cap marks while they are written: write a copy of a
  // shape that must stay as it is.
  void WriteEdges(SHAPE* shape, MATRIX* matrix, signed char newStylesFollow);
  void WriteShapeFill(SHAPE* shape, MATRIX* matrix, signed char withAlpha, int version, SHAPE_FILL* fill);
  void WriteEnhancedStroke(SHAPE_LINE* line);
  // The whole SHAPEWITHSTYLE, or the styles and edges of one layer after a
  // new-styles record.
  void WriteShape(SHAPE* shape, MATRIX* matrix, signed char newStylesFollow, bool enhancedStrokes,
                  signed char withAlpha, int version);
  // One complete DefineShape (or DefineShape2 for more than 254 styles).
  void DefineShape(unsigned short id, SHAPE* shape);
  // A DefineShape `id` of the rectangle 0, 0, width x 20, height x 20
  // twips filled with bitmap `bitmapId` drawn at 20 twips a pixel (clipped
  // fill 0x41, or 0x43 without smoothing), its records written for
  // `version` (the fills that are not smoothed exist from 8 on).
  void DefineBitmapRectShape(unsigned short id, unsigned short bitmapId, int32_t width, int32_t height,
                             bool smoothing, int version);
  // Morph shapes (see MorphShapeWrite.cpp): the body of DefineMorphShape or
  // DefineMorphShape2 after the character id, and the four boxes it needs.
  void FindMorphShapeBounds(CPicMorphShape* morph, SRECT* startBounds, SRECT* endBounds, SRECT* startEdgeBounds,
                            SRECT* endEdgeBounds);
  void WriteMorphShape(CPicMorphShape* morph, SRECT* startBounds, SRECT* endBounds, SRECT* startEdgeBounds,
                       SRECT* endEdgeBounds, bool enhanced);
  void WriteMorphStyles(CPicMorphShape* morph, int* fillCount, int* lineCount, bool enhanced);
  void WriteMorphShapeFill(SHAPE_FILL* start, SHAPE_FILL* end);

  // Bitmaps (see BitmapWrite.cpp). DefineBits shares one JPEGTables tag,
  // written before the first DefineBits of the file at jpegQuality;
  // DefineBitsJPEG writes DefineBitsJPEG2, or DefineBitsJPEG3 with the
  // alpha plane when alpha is allowed and the bitmap has it;
  // DefineBitsJPEGData writes given JPEG bytes as DefineBitsJPEG2;
  // DefineBitsLossless writes DefineBitsLossless or DefineBitsLossless2.
  // The bitmap's pixels are only read. libjpeg errors leave as the class
  // library's exceptions.
  void DefineBits(unsigned short id, SBitmap* bitmap);
  void DefineBitsJPEG(unsigned short id, SBitmap* bitmap, int quality, signed char allowAlpha,
                      signed char deblockingMarker);
  void DefineBitsJPEGData(unsigned short id, const void* data, int length, signed char prefixMarkers);
  void DefineBitsLossless(unsigned short id, SBitmap* bitmap, signed char allowAlpha);

  // Sound (see SoundWrite.cpp). `format` is a sound format code, `setting`
  // the compression: 0 uncompressed, 1-5 ADPCM bits, 6-17 MP3 bit rates,
  // 18 Nellymoser, 19 Nellymoser 8 kHz.
  void DefineSound(unsigned short id, CAuthorSound* sound, int format, int setting, signed char keepImportedMp3);
  bool DefineADPCMSound(CAuthorSound* sound, int format, int bits);
  bool DefineMP3Sound(CAuthorSound* sound, int mp3Value, int setting);
  bool DefineNellyMoserSound(CAuthorSound* sound, int format, int setting);
  // The uncompressed body (always written).
  void DefineRawSound(CAuthorSound* sound, int format);
  // The stream head; without a stream format it only announces the format.
  void SetSoundStream(int playbackFormat, CAuthorSound* streamFormat, int setting, int mp3Value);
  // One block of an uncompressed or ADPCM stream: one frame of samples in
  // the stream format.
  void WriteSoundBlock(void* samples);
  bool QueryMp3NeedsData();
  void WriteMp3StartBlock(bool silent);
  // True while the open block takes the next frame's sound as well.
  bool WriteMp3SoundBlock(void* samples);
  void WriteMp3EndBlock();
  void WriteMp3EmptyBlock();
  bool QueryFramedNeedsData();
  void WriteFramedStartSoundBlock();
  bool WriteFramedSoundBlock(void* samples, bool unused);
  void WriteFramedEmptyBlock();
  // Samples of one SWF frame at a sound rate.
  int SamplesPerFrame(int rate) const;
  // The progress of event sound encoding and its cancel button; a cancel
  // throws the user-cancel exception. Null: none.
  bool (*soundProgress)(void* context, double done) = nullptr;
  void* soundProgressContext = nullptr;

  int streamSetting = 0;
  CAuthorSound* streamSound = nullptr;
  CAuthorSound* mixSound = nullptr;
  CMp3Comp* mp3Comp = nullptr;
  CNellyMoserComp* nellyComp = nullptr;
  size_t streamOutputUsed = 0;
  Mp3StreamRecorder mp3Stream;
  AudioFrameRecorder* framedQueue = nullptr;
  int streamStartFrame = -1;
  int blockStartPos = 0;
  int blockFieldsPos = 0;
  int64_t blockStartSamples = 0;
  int seekSamples = 0;
  int silentBlocks = 0;
  bool firstBlock = false;
  int streamLatency = 0;
  // Samples of one SWF frame at the rate the MP3 stream plays.
  int mp3FrameSamples = 0;

  SwfCompressionType compression = kSwfCompressionNone;
  int lengthPos = -1;
  int bodyPos = -1;
  int rectSize = -1;
  int frameCountPos = -1;
  int backgroundPos = -1;
  int frameCount = 0;
  int version = 0;
  int frameRate = 0;
  int jpegQuality = 40;
  bool jpegDeblocking = false;
  // Names the bitmap of a bitmap fill read from a shape tween while it is
  // written (its character id and smoothing bit); none: the fill as stored.
  void (*morphBitmapFill)(void* context, SHAPE_FILL* fill) = nullptr;
  void* morphBitmapContext = nullptr;
  // The compressor of DefineBits, from the first DefineBits to Close.
  JPEGRecordState* jpegState = nullptr;

 private:
  void ReleaseJpegState();
  void ReleaseStream();
  void AdvanceMp3Target();
  // Hands the stream compressor's new output to the splitter.
  void FeedMp3Output();
  void WriteBackgroundTag(SRGB color);
  void MarkUncompressed();
};
