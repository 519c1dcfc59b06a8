#include "SWFExport/sdk/FSWFStream.h"

#include <cstring>

FSWFStream::FSWFStream() {
  bytes.reserve(1024);
  bytes.push_back(0);  // the spare slot that receives the next completed byte
}

void FSWFStream::CompleteByte() {
  bytes[byteCount] = currentByte;
  ++byteCount;
  bytes.push_back(0);
  currentByte = 0;
  bitsFree = 8;
}

void FSWFStream::WriteBits(uint32_t value, uint32_t count) {
  if (count == 0)
    return;
  if (count > 32)
    count = 32;
  // Left-align the value to 32 bits, dropping the bits above `count`.
  uint32_t aligned = count == 32 ? value : value << (32 - count);
  uint32_t remaining = count;
  while (remaining > static_cast<uint32_t>(bitsFree)) {
    currentByte |= static_cast<unsigned char>(aligned >> (32 - bitsFree));
    aligned = bitsFree == 32 ? 0 : aligned << bitsFree;
    remaining -= bitsFree;
    CompleteByte();
  }
  currentByte |= static_cast<unsigned char>((aligned >> 24) >> (8 - bitsFree));
  bitsFree -= static_cast<int32_t>(remaining);
  if (bitsFree == 0)
    CompleteByte();
}

void FSWFStream::WriteByte(uint32_t value) { WriteBits(value & 0xFF, 8); }

void FSWFStream::WriteWord(uint32_t value) {
  WriteByte(value & 0xFF);
  WriteByte((value >> 8) & 0xFF);
}

void FSWFStream::Append(const FSWFStream* other) {
  if (!other)
    return;
  // Copy first: appending a stream to itself must not read what it writes.
  std::vector<unsigned char> source(other->bytes.begin(), other->bytes.begin() + other->byteCount);
  for (unsigned char b : source)
    WriteBits(b, 8);
}

void FSWFStream::WriteToMemory(unsigned char* destination) const {
  if (byteCount)
    std::memcpy(destination, bytes.data(), byteCount);
}

namespace {
bool TakesShortHeader(uint16_t code) {
  switch (code) {
    case 0:   // End
    case 1:   // ShowFrame
    case 3:   // FreeCharacter
    case 4:   // PlaceObject
    case 5:   // RemoveObject
    case 15:  // StartSound
    case 18:  // SoundStreamHead
    case 26:  // PlaceObject2
    case 28:  // RemoveObject2
    case 45:  // SoundStreamHead2
    case 70:  // PlaceObject3
    case 78:  // DefineScalingGrid
      return true;
    default:
      return false;
  }
}
}  // namespace

void FSWFStream::AppendTag(uint16_t code, uint32_t length, const FSWFStream* body) {
  if (length <= 62 && TakesShortHeader(code)) {
    WriteWord(static_cast<uint32_t>(code << 6) | length);
  } else {
    WriteByte(((code << 6) | 0x3F) & 0xFF);
    WriteByte((code >> 2) & 0xFF);
    WriteWord(length & 0xFFFF);
    WriteWord(length >> 16);
  }
  if (body)
    Append(body);
}
