// A growable SWF byte stream in memory with a most-significant-first bit
// writer. Tags are assembled here away from a Recorder and appended to a main
// stream whose bytes are copied out later. Unlike Recorder, the stream picks
// the short or long tag header itself, from the tag code and the length.
#pragma once

#include <cstdint>
#include <vector>

class FSWFStream {
 public:
  FSWFStream();

  // The low `count` bits of `value`, most significant first (count 0..32).
  void WriteBits(uint32_t value, uint32_t count);
  void WriteByte(uint32_t value);   // the low 8 bits
  void WriteWord(uint32_t value);   // the low 16 bits, low byte first

  // Completed bytes; a partly filled byte is neither counted nor copied.
  uint32_t Size() const { return byteCount; }
  // Writes every completed byte of `other` through WriteBits, so it works at
  // any bit position.
  void Append(const FSWFStream* other);
  // Copies the completed bytes; `destination` holds at least Size() bytes.
  void WriteToMemory(unsigned char* destination) const;
  // A tag header, then `body` appended when given. The short header is used
  // only for lengths up to 62 and the codes that the player takes in short form.
  void AppendTag(uint16_t code, uint32_t length, const FSWFStream* body);

 private:
  void CompleteByte();

  std::vector<unsigned char> bytes;
  uint32_t byteCount = 0;
  int32_t bitsFree = 8;
  unsigned char currentByte = 0;
};
