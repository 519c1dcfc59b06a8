/*
 * Walks a byte buffer with one position shared by byte reads and bit reads. GetBits fetches whole
 * bytes and holds their unread bits in bitBuffer, so position already stands after a partly used
 * byte; GetByte, InitBits and SetPos drop those bits. Reading past the end does not stop a caller:
 * it gets zeros, and overrun stays set until Reset, so one test after a run of reads covers them
 * all.
 */
#include "SwfReader/SwfParser.h"

#include <cstring>

CSwfParser::CSwfParser(unsigned char* data_, uint32_t length_) : data(data_), length(data_ ? length_ : 0) {}

void CSwfParser::Reset(unsigned char* data_, uint32_t length_) {
  data = data_;
  length = data_ ? length_ : 0;
  position = 0;
  bitCount = 0;
  bitBuffer = 0;
  overrun = false;
}

uint8_t CSwfParser::GetByte() {
  bitCount = 0;  // a byte read abandons the rest of a partly read byte
  bitBuffer = 0;
  return FetchByte();
}

uint8_t CSwfParser::FetchByte() {
  if (position >= length) {
    overrun = true;
    position = length;
    return 0;
  }
  return data[position++];
}

uint16_t CSwfParser::GetWord() {
  uint16_t lo = GetByte();
  uint16_t hi = GetByte();
  return static_cast<uint16_t>(lo | (hi << 8));
}

uint32_t CSwfParser::GetDWord() {
  uint32_t lo = GetWord();
  uint32_t hi = GetWord();
  return lo | (hi << 16);
}

// Leaves bitCount alone, so it must be called at a byte boundary. With fewer than two bytes left
// nothing is cleared.
uint16_t CSwfParser::GetIDFromStream() {
  if (Remaining() < 2) {
    overrun = true;
    position = length;
    return 0;
  }
  uint16_t id = static_cast<uint16_t>(data[position] | (data[position + 1] << 8));
  data[position] = 0;
  data[position + 1] = 0;
  position += 2;
  return id;
}

uint32_t CSwfParser::GetColor() {
  uint32_t r = GetByte();
  uint32_t g = GetByte();
  uint32_t b = GetByte();
  return (r << 16) | (g << 8) | b;
}

void CSwfParser::InitBits() {
  bitCount = 0;
  bitBuffer = 0;
}

uint32_t CSwfParser::GetBits(int n) {
  if (n <= 0)
    return 0;
  if (n > 32)
    n = 32;
  uint64_t result = 0;
  int needed = n;
  while (needed > 0) {
    if (bitCount == 0) {
      bitBuffer = FetchByte();
      bitCount = 8;
    }
    int take = needed < bitCount ? needed : bitCount;
    // Takes the highest unread bits first. From bytes B4 C0, GetBits(5) gives 10110 = 22 and
    // leaves 100; the next GetBits(5) joins 100 with 11 from C0 to 10011 = 19.
    uint32_t bits = (bitBuffer >> (bitCount - take)) & ((1u << take) - 1);
    result = (result << take) | bits;
    bitCount -= take;
    bitBuffer &= (1u << bitCount) - 1;
    needed -= take;
  }
  return static_cast<uint32_t>(result);
}

int32_t CSwfParser::GetSBits(int n) {
  if (n <= 0)
    return 0;
  if (n > 32)
    n = 32;
  uint32_t v = GetBits(n);
  // Copies the sign bit upwards: with n 5, 11110 becomes -2 and 01110 stays 14. n 32 is left out
  // because a shift by 32 is undefined.
  if (n < 32 && (v & (1u << (n - 1))))
    v |= ~((1u << n) - 1);
  return static_cast<int32_t>(v);
}

SRECT CSwfParser::GetRect() {
  InitBits();
  int nbits = static_cast<int>(GetBits(5));
  SRECT r;
  r.xmin = GetSBits(nbits);
  r.xmax = GetSBits(nbits);
  r.ymin = GetSBits(nbits);
  r.ymax = GetSBits(nbits);
  return r;
}

void CSwfParser::GetMatrix(MATRIX* m) {
  InitBits();
  if (GetBits(1)) {
    int n = static_cast<int>(GetBits(5));
    m->a = GetSBits(n);
    m->d = GetSBits(n);
  } else {
    // 0x10000 is 1.0 in 16.16 fixed point, so a matrix without scale terms does not scale.
    m->a = m->d = 0x10000;
  }
  if (GetBits(1)) {
    int n = static_cast<int>(GetBits(5));
    m->b = GetSBits(n);
    m->c = GetSBits(n);
  } else {
    m->b = m->c = 0;
  }
  int n = static_cast<int>(GetBits(5));
  m->tx = GetSBits(n);
  m->ty = GetSBits(n);
}

void CSwfParser::GetColorTransform(CXFORM* cx, bool withAlpha) {
  InitBits();
  bool hasAdd = GetBits(1) != 0;
  bool hasMult = GetBits(1) != 0;
  // The add bit is read first, yet the multiply terms come first among the values. n is at most
  // 15, so int16_t holds each value.
  cx->flags = (hasAdd ? 2 : 0) | (hasMult ? 1 : 0);
  int n = static_cast<int>(GetBits(4));
  cx->aa = 256;
  cx->ab = 0;
  if (hasMult) {
    cx->ra = static_cast<int16_t>(GetSBits(n));
    cx->ga = static_cast<int16_t>(GetSBits(n));
    cx->ba = static_cast<int16_t>(GetSBits(n));
    if (withAlpha)
      cx->aa = static_cast<int16_t>(GetSBits(n));
  } else {
    cx->ra = cx->ga = cx->ba = 256;
  }
  if (hasAdd) {
    cx->rb = static_cast<int16_t>(GetSBits(n));
    cx->gb = static_cast<int16_t>(GetSBits(n));
    cx->bb = static_cast<int16_t>(GetSBits(n));
    if (withAlpha)
      cx->ab = static_cast<int16_t>(GetSBits(n));
  } else {
    cx->rb = cx->gb = cx->bb = 0;
  }
}

void CSwfParser::GetGradient(GRADIENT* g, bool withAlpha, bool focal) {
  uint8_t head = GetByte();
  g->spreadAndInterpolation = head >> 4;
  // At most 15, so the loop stays inside records. A head byte of 0x52 gives spreadAndInterpolation
  // 5 and count 2.
  g->count = head & 0x0F;
  g->hasAlpha = withAlpha ? 1 : 0;
  for (int i = 0; i < g->count; ++i) {
    GRADIENT::Record& r = g->records[i];
    r.ratio = GetByte();
    r.red = GetByte();
    r.green = GetByte();
    r.blue = GetByte();
    if (withAlpha)
      r.alpha = GetByte();
  }
  g->focalPoint = focal ? static_cast<int16_t>(GetWord()) : 0;
}

const char* CSwfParser::GetString(uint32_t* len) {
  if (position >= length) {
    overrun = true;
    if (len)
      *len = 0;
    return nullptr;
  }
  // The search stops at the end of the data. The result points into the data and is not a copy.
  const void* end = std::memchr(data + position, 0, length - position);
  if (!end) {
    overrun = true;
    position = length;
    if (len)
      *len = 0;
    return nullptr;
  }
  const char* start = reinterpret_cast<const char*>(data + position);
  uint32_t n = static_cast<uint32_t>(static_cast<const unsigned char*>(end) - (data + position));
  position += n + 1;
  if (len)
    *len = n;
  return start;
}

void CSwfParser::Skip(uint32_t count) {
  // Compares with what is left, because position + count could wrap.
  if (count > Remaining()) {
    overrun = true;
    position = length;
  } else {
    position += count;
  }
}

void CSwfParser::SetPos(uint32_t pos) {
  if (pos > length) {
    overrun = true;
    pos = length;
  }
  position = pos;
  InitBits();
}
