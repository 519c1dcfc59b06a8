// JPEG encoding of bitmaps into a SWF recorder.
//
// A JPEGRecordState is one libjpeg compressor bound to a recorder. libjpeg
// runs only inside guarded steps (playerengine/JpegError.h): its errors jump
// back out of libjpeg and leave as the class library's exceptions once
// control is back in our frames. The bytes libjpeg makes are collected in
// the state while a step runs and handed to the recorder after it, so the
// recorder (which may raise file exceptions) is never called from inside
// libjpeg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "playerengine/Bitmap.h"
#include "playerengine/JpegError.h"

class ScriptRecorder;

struct JPEGRecordState {
  JPEGRecordState() = default;
  ~JPEGRecordState();
  JPEGRecordState(const JPEGRecordState&) = delete;
  JPEGRecordState& operator=(const JPEGRecordState&) = delete;

  jpeg_compress_struct cinfo{};
  JpegErrorAdapter error{};
  jpeg_destination_mgr destination{};
  ScriptRecorder* recorder = nullptr;
  JOCTET buffer[512]{};
  // Made by libjpeg, not yet handed to the recorder (malloc'ed).
  JOCTET* pending = nullptr;
  size_t pendingSize = 0;
  size_t pendingCapacity = 0;
  bool created = false;
};

// The quantisation tables of SWF 9 and later for a quality (clamped to 1 to
// 100), interpolated between the anchor tables; in zigzag order, as DQT
// stores them.
void BuildQuantTables(int quality, uint16_t luminance[64], uint16_t chrominance[64]);

// Creates the compressor of `state` on `recorder` and sets its tables: up to
// SWF 8 (or without a recorder) libjpeg's tables at the quality, followed by
// a tables-only datastream written into the recorder; from SWF 9 the tables
// of BuildQuantTables and optimised Huffman coding, nothing written.
void WriteJPEGTables(JPEGRecordState* state, ScriptRecorder* recorder, int quality);
// Called before row `y` of the bitmap is read, outside libjpeg: for a
// bitmap whose rows are still being filled (it may wait, or throw to stop).
using JPEGRowWait = std::function<void(int32_t y)>;

// One complete JPEG datastream of the bitmap (red, green, blue), the width
// rounded up to even with `roundUpWidth` (the last column repeated), with
// the deblocking marker when asked.
void WriteJPEGImage(JPEGRecordState* state, const SBitmapCore* bitmap, signed char roundUpWidth,
                    signed char deblockingMarker, const JPEGRowWait& beforeRow = {});
// Whether WriteJPEGImage hands a 32-bit bitmap's rows to libjpeg as they
// are (the default) or copies each into red, green, blue bytes first (the
// reference path); the datastreams are the same.
void SetJPEGRowsFromPixels(bool on);

// What a lossless bitmap tag of `bitmap` holds, as DefineBitsLossless
// writes it: the tag code (36 with alpha, else 20), the format byte
// (3 indexed, 5 32-bit), the colour count, and the bytes its zlib stream
// compresses: the colour table (premultiplied with alpha), then each row.
// Bitmaps of fewer than 8 bits per pixel are widened to 8; a bitmap
// without pixels or of another format has no source.
class LosslessBitmapData {
 public:
  LosslessBitmapData(const SBitmap* bitmap, bool allowAlpha);
  LosslessBitmapData(const LosslessBitmapData&) = delete;
  LosslessBitmapData& operator=(const LosslessBitmapData&) = delete;

  const SBitmapCore* Source() const { return source_; }
  int TagCode() const { return alpha_ ? 36 : 20; }
  bool Indexed() const { return indexed_; }
  int Entries() const { return entries_; }
  // The bytes of the tag before its zlib stream, the long header included.
  int HeaderSize() const;
  const std::vector<uint8_t>& Table() const { return table_; }
  size_t RowSize() const { return source_ ? static_cast<size_t>(source_->rowBytes) : 0; }
  // Row `y` as the stream holds it, RowSize() bytes (any thread).
  void Row(int32_t y, uint8_t* out) const;

 private:
  SBitmap widened_;
  const SBitmapCore* source_ = nullptr;
  bool alpha_ = false;
  bool indexed_ = false;
  int entries_ = 0;
  std::vector<uint8_t> table_;
};
