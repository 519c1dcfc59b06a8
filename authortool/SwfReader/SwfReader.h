// Turns a SWF file held in memory into a CSwf: its bytes (inflated when the
// body is zlib-compressed), the header values and every tag in file order,
// with the dependencies between tags and the names that ExportAssets and
// SymbolClass give to characters.
//
// Files come from outside, so nothing in them is trusted: every length and
// count is checked against the bytes that are really there. Not a SWF, an
// LZMA body, fewer than 8 header bytes or a file length below 21 give null. A
// body that cannot be read or inflated in full, or a tag structure that does
// not fit its bytes, gives a movie holding its 8 header bytes only, without
// frame values and without tags.
#pragma once

#include "SwfReader/SwfMovie.h"
#include "SwfReader/SwfParser.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CFile;

class CSwfReader : public CSwfParser {
 public:
  CSwfReader();

  // Reads the file image; with `parseTags` the tags are read too.
  std::unique_ptr<CSwf> Read(const unsigned char* file, size_t length, bool parseTags);
  // Reads the file from its current position to its end.
  std::unique_ptr<CSwf> Read(CFile& file, bool parseTags);

  // Most bytes an inflated body may have; a larger header length is refused
  // (header-only movie) rather than allocated.
  static constexpr uint32_t kMaxBodyLength = 512u * 1024u * 1024u;

 private:
  bool ParseTags(bool nested, CSwfTag* parent, uint32_t end, int depth);
  bool ParseTag(int code, int depth);
  bool ParseDefineCharacter(int code);
  bool ParsePlaceObject2();
  bool ParsePlaceObject3();
  bool ParseDefineButton2();
  bool ParseDefineText(int code);
  bool ParseDefineEditText();
  bool ParseDefineShape(int code);
  bool ParseAssets();
  bool ParseDefineSprite(int depth);
  bool ParseDoInitAction();
  void Add(CSwfTag* tag);
  void AddTagToParent(CSwfTag* tag, uint16_t id);
  uint16_t TagChecksum() const;

  uint32_t m_tagStart = 0;
  uint32_t m_headerLength = 0;
  uint32_t m_tagEnd = 0;
  uint32_t m_bodyLength = 0;
  uint32_t m_fileLength = 0;
  CSwfTag* m_parent = nullptr;
  uint32_t m_firstTagPos = 0;
  CSwf* m_swf = nullptr;
  uint16_t m_initActionCount = 0;
};

// Inflates a zlib stream, appending exactly `expected` bytes to `out`; false
// when the stream is damaged or holds fewer or more. Memory grows only with
// what really comes out of the stream.
bool SwfInflate(const unsigned char* in, size_t inLength, uint32_t expected, std::vector<unsigned char>& out);

// The additive checksum of a byte range: 16-bit sum of little-endian words,
// plus the last byte when the count is odd.
uint16_t SwfChecksum(const unsigned char* bytes, uint32_t count);
