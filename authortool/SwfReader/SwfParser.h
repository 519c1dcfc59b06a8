// Reads the primitive data of a SWF body held in memory: little-endian bytes
// and words, bit fields packed most significant bit first, and the records
// built from them (RECT, MATRIX, CXFORM, RGB colour, GRADIENT).
//
// Every read is bounded by the length given at construction. A read at or past
// the end yields zero bits (or zero bytes) and sets Overrun(); callers that walk
// files from outside test it and stop.
#pragma once

#include "playerengine/Geometry.h"

#include <cstdint>

// The colour transform record as the reader fills it: multipliers (..a) in
// 8.8 fixed point, addends (..b) in colour units; flags bit 0 multiply terms
// present, bit 1 add terms present.
using CXFORM = ColorTransform;

// A gradient as read from a fill style: up to 15 records of ratio, red, green,
// blue, alpha (room for 16); spreadAndInterpolation holds the high nibble of
// the count byte shifted down (spread mode in bits 3..2, interpolation in 1..0).
struct GRADIENT {
  uint8_t count;
  uint8_t hasAlpha;
  int16_t focalPoint;  // 8.8 fixed point
  uint8_t spreadAndInterpolation;
  struct Record {
    uint8_t ratio;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;
  } records[16];
};

class CSwfParser {
 public:
  // Reads `length` bytes starting at `data`.
  CSwfParser(unsigned char* data, uint32_t length);
  // Starts over on other bytes.
  void Reset(unsigned char* data, uint32_t length);

  // Byte-aligned reads: they ignore (and abandon) the bits of a partly read byte.
  uint8_t GetByte();
  uint16_t GetWord();
  uint32_t GetDWord();
  // A character id: the word is read and cleared to 0 in the data, so that the
  // ids of a parsed movie can be written anew.
  uint16_t GetIDFromStream();
  // Red, green, blue: red << 16 | green << 8 | blue.
  uint32_t GetColor();

  void InitBits();
  uint32_t GetBits(int n);  // n 0..32, unsigned
  int32_t GetSBits(int n);  // sign-extended from bit n - 1; 0 for n 0

  SRECT GetRect();
  void GetMatrix(MATRIX* matrix);
  void GetColorTransform(CXFORM* cx, bool withAlpha);
  void GetGradient(GRADIENT* gradient, bool withAlpha, bool focal);

  // Skips a zero-terminated string; returns its start (null when it does not
  // end inside the data) and its length without the terminator.
  const char* GetString(uint32_t* length);
  // Moves the position by `count` bytes (bounded by the end).
  void Skip(uint32_t count);

  uint32_t GetPos() const { return position; }
  void SetPos(uint32_t pos);
  uint32_t Length() const { return length; }
  uint32_t Remaining() const { return position < length ? length - position : 0; }
  unsigned char* Data() const { return data; }
  bool Overrun() const { return overrun; }

 private:
  uint8_t FetchByte();

  unsigned char* data;
  uint32_t length;
  uint32_t position = 0;
  int32_t bitCount = 0;   // unconsumed bits of the current byte (0..8)
  uint32_t bitBuffer = 0; // those bits, in the low end
  bool overrun = false;
};
