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

#include "playerengine/JpegError.h"

class ScriptRecorder;
struct SBitmapCore;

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
// One complete JPEG datastream of the bitmap (red, green, blue), the width
// rounded up to even with `roundUpWidth` (the last column repeated), with
// the deblocking marker when asked.
void WriteJPEGImage(JPEGRecordState* state, const SBitmapCore* bitmap, signed char roundUpWidth,
                    signed char deblockingMarker);
