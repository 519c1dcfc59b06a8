/*
 * Turns the bytes of a SWF file into a CSwf with its tags. Read checks the header, puts the
 * uncompressed file into the movie's m_data and reads the frame fields; ParseTags then walks the
 * tag headers and ParseTag picks the method for each code. They share the bounds of the current
 * tag (m_tagStart, m_headerLength, m_tagEnd, m_bodyLength) and m_parent, the tag that new tags
 * become dependencies of. Ids are cleared in the bytes before a tag's checksum is taken. A false
 * result ends the walk, and Read then returns a movie with just its header.
 */
#include "SwfReader/SwfReader.h"

#include "mivrel/File.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Sprites do not nest in a well-formed movie; a small limit keeps a hostile
// file from recursing deeply.
constexpr int kMaxSpriteNesting = 8;

uint32_t ReadLE32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The sum a name adds to the checksum of the tag it names: its bytes with the
// terminating zero as little-endian words, an odd last byte left out.
uint16_t NameChecksum(const char* name, uint32_t length) {
  // With the zero, "ab" is 3 bytes and gives the one word 0x6261; "abc" is 4 bytes and gives
  // 0x6261 + 0x0063 = 0x62C4.
  uint32_t count = length + 1;
  uint16_t sum = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
  for (uint32_t i = 0; i + 1 < count; i += 2)
    sum = static_cast<uint16_t>(sum + (p[i] | (p[i + 1] << 8)));
  return sum;
}

// Skips a filter list (count byte and FILTER records) by the SWF format.
bool SkipFilterList(CSwfParser& p) {
  // The sizes below leave out the type byte already read. They must be exact, since the next
  // filter and whatever follows the list are found by position alone.
  int count = p.GetByte();
  for (int i = 0; i < count && !p.Overrun(); ++i) {
    switch (p.GetByte()) {
      case 0:  // drop shadow
        p.Skip(23);
        break;
      case 1:  // blur
        p.Skip(9);
        break;
      case 2:  // glow
        p.Skip(15);
        break;
      case 3:  // bevel
        p.Skip(27);
        break;
      case 4:    // gradient glow
      case 7: {  // gradient bevel
        uint32_t colors = p.GetByte();
        p.Skip(colors * 5 + 19);
        break;
      }
      case 5: {  // convolution
        uint32_t x = p.GetByte();
        uint32_t y = p.GetByte();
        // A 3 by 3 matrix skips 8 + 36 + 5 = 49 bytes. Even 255 by 255 fits uint32_t.
        p.Skip(8 + 4 * x * y + 5);
        break;
      }
      case 6:  // colour matrix
        p.Skip(80);
        break;
      default:
        return false;
    }
  }
  return !p.Overrun();
}

// The type chooses the layout: bit 0x10 a gradient, bit 0x40 a bitmap, 0 a solid colour. Alpha is
// in the data only for codes 32 and 83; for other codes a solid colour gets 0xFF. Fields that are
// not read keep their defaults, so bitmapId stays 0 without a bitmap.
bool ReadFillStyle(CSwfParser& p, int code, CSwfTagDefineShape::FillStyle& style) {
  style.type = p.GetByte();
  if (style.type & 0x10) {
    if (style.type != 0x10 && style.type != 0x12 && style.type != 0x13)
      return false;
    p.GetMatrix(&style.matrix);
    p.GetGradient(&style.gradient, code == 32 || code == 83, style.type == 0x13);
  } else if (style.type & 0x40) {
    if (style.type > 0x43)
      return false;
    style.bitmapId = p.GetIDFromStream();
    p.GetMatrix(&style.matrix);
  } else if (style.type == 0x00) {
    style.red = p.GetByte();
    style.green = p.GetByte();
    style.blue = p.GetByte();
    style.alpha = (code == 32 || code == 83) ? p.GetByte() : 0xFF;
  } else {
    return false;  // a fill type whose size is unknown
  }
  return !p.Overrun();
}

// A count byte of 0xFF can announce a 16-bit count: bytes FF 2C 01 give 300. Without
// extendedCount, 0xFF simply means 255 styles.
uint32_t StyleCount(CSwfParser& p, bool extendedCount) {
  uint32_t count = p.GetByte();
  if (count == 0xFF && extendedCount)
    count = p.GetWord();
  return count;
}

}  // namespace

// Inflates a zlib stream into exactly `expected` bytes. The output grows with
// what really comes out of the stream, so a header that lies about the length
// costs no more memory than the data holds.
bool SwfInflate(const unsigned char* in, size_t inLength, uint32_t expected, std::vector<unsigned char>& out) {
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  if (inflateInit(&zs) != Z_OK)
    return false;
  // out may already hold bytes, as it does with the 8 header bytes in Read, so the output goes
  // after them.
  const size_t base = out.size();
  size_t produced = 0;
  zs.next_in = const_cast<Bytef*>(in);
  size_t inLeft = inLength;
  unsigned char probe = 0;
  int rc = Z_OK;
  for (;;) {
    if (zs.avail_in == 0 && inLeft > 0) {
      // avail_in is a uInt, so long input is handed over in pieces of at most 1 GiB.
      uInt chunk = static_cast<uInt>(std::min<size_t>(inLeft, 1u << 30));
      zs.avail_in = chunk;
      inLeft -= chunk;
    }
    size_t room;
    if (produced < expected) {
      // The room is 64 KiB at first and then as much as was produced so far, so full rounds double
      // the output: 64, 128, 256 KiB. next_out is set again after each resize, because the vector
      // may have moved.
      room = std::min<size_t>(expected - produced, std::max<size_t>(produced, 1u << 16));
      out.resize(base + produced + room);
      zs.next_out = out.data() + base + produced;
    } else {
      room = 1;  // the body is complete: any further output is too much
      zs.next_out = &probe;
    }
    zs.avail_out = static_cast<uInt>(room);
    rc = inflate(&zs, Z_NO_FLUSH);
    size_t got = room - zs.avail_out;
    // With the last expected byte in place, inflate may still have to reach the end of the stream
    // and check its checksum. The probe gives it space to write; a byte landing there means that
    // the stream is longer than expected.
    if (produced >= expected) {
      if (got) {
        rc = Z_DATA_ERROR;
        break;
      }
    } else {
      produced += got;
      out.resize(base + produced);
    }
    if (rc != Z_OK)
      break;  // the end of the stream, or an error (Z_BUF_ERROR: the input ran out)
  }
  inflateEnd(&zs);
  // Both tests are needed: a short stream can end properly with too few bytes, and a cut-off one
  // can deliver all bytes without its end. On false, out may keep partial output, which Read
  // drops.
  return rc == Z_STREAM_END && produced == expected;
}

// Adds little-endian words modulo 65536. Here an odd last byte does count, as a low byte: 01 02 03
// gives 0x0201 + 0x03 = 0x0204.
uint16_t SwfChecksum(const unsigned char* bytes, uint32_t count) {
  uint16_t sum = 0;
  uint32_t i = 0;
  for (; i + 1 < count; i += 2)
    sum = static_cast<uint16_t>(sum + (bytes[i] | (bytes[i + 1] << 8)));
  if (i < count)
    sum = static_cast<uint16_t>(sum + bytes[i]);
  return sum;
}

// Reads one style node; with `newStyles` false also walks the shape records up
// to the end or to the first new-styles record, which makes the next node.
static std::unique_ptr<CSwfTagDefineShape::StyleNode> ParseShapeRecord(unsigned char code, CSwfParser& p,
                                                                       bool newStyles) {
  auto node = std::make_unique<CSwfTagDefineShape::StyleNode>();
  uint32_t fills = StyleCount(p, code != 2);
  for (uint32_t i = 0; i < fills; ++i) {
    CSwfTagDefineShape::FillStyle style;
    if (!ReadFillStyle(p, code, style))
      return nullptr;
    node->fillStyles.push_back(style);
  }
  uint32_t lines = StyleCount(p, true);
  for (uint32_t i = 0; i < lines; ++i) {
    CSwfTagDefineShape::LineStyle style;
    style.width = p.GetWord();
    if (code == 83) {
      style.lineFlags = p.GetByte();
      p.GetByte();
      // Bits 4 and 5 hold the join style; 2 is the miter join, the one that has a limit word.
      if (((style.lineFlags >> 4) & 3) == 2)
        style.miterLimit = p.GetWord();
      // The line has either a complete fill style or a plain colour. LineStyle derives from
      // FillStyle, so ReadFillStyle can fill in the line itself.
      if (style.lineFlags & 0x08) {
        if (!ReadFillStyle(p, code, style))
          return nullptr;
      } else {
        style.red = p.GetByte();
        style.green = p.GetByte();
        style.blue = p.GetByte();
        style.alpha = p.GetByte();
      }
    } else {
      style.red = p.GetByte();
      style.green = p.GetByte();
      style.blue = p.GetByte();
      style.alpha = code == 32 ? p.GetByte() : 0xFF;
    }
    if (p.Overrun())
      return nullptr;
    node->lineStyles.push_back(style);
  }
  // Counts from the start of the movie's bytes, not of the tag, because p runs over the whole
  // buffer.
  node->bitsPosition = p.GetPos();
  p.InitBits();
  int fillBits = static_cast<int>(p.GetBits(4));
  int lineBits = static_cast<int>(p.GetBits(4));
  // A node from a new-styles record ends after the byte with the bit counts, so its walkedLength
  // is 1 and the recursion goes just one level deep.
  if (newStyles) {
    node->walkedLength = p.GetPos() - node->bitsPosition;
    return p.Overrun() ? nullptr : std::move(node);
  }
  for (;;) {
    // Bits past the end read as zero and would look like an end record, so overrun is tested here
    // and again after the loop.
    if (p.Overrun())
      return nullptr;
    // Edge values are read and dropped, just to find the next record. The stored width is 2 less
    // than the real one: 0 means 2 bits.
    if (p.GetBits(1)) {  // edge record
      bool straight = p.GetBits(1) != 0;
      int n = static_cast<int>(p.GetBits(4)) + 2;
      if (!straight) {
        for (int i = 0; i < 4; ++i)
          p.GetSBits(n);
      } else if (p.GetBits(1)) {  // general line
        p.GetSBits(n);
        p.GetSBits(n);
      } else {
        p.GetBits(1);
        p.GetSBits(n);
      }
      continue;
    }
    uint32_t flags = p.GetBits(5);
    if (flags == 0)
      break;
    // The values follow in the order of the flag bits: the move, two fill indexes, the line index,
    // then new styles. Each must be read for the walk to stay in step.
    if (flags & 0x01) {
      int n = static_cast<int>(p.GetBits(5));
      p.GetSBits(n);
      p.GetSBits(n);
    }
    if (flags & 0x02)
      p.GetBits(fillBits);
    if (flags & 0x04)
      p.GetBits(fillBits);
    if (flags & 0x08)
      p.GetBits(lineBits);
    // walkedLength counts a partly read byte as whole and is taken before the recursion moves p
    // on. The new style arrays start at the next byte, as the first GetByte drops the leftover
    // bits.
    if (flags & 0x10) {
      node->walkedLength = p.GetPos() - node->bitsPosition;
      node->next = ParseShapeRecord(code, p, true);
      if (!node->next)
        return nullptr;
      return node;
    }
  }
  if (p.Overrun())
    return nullptr;
  node->walkedLength = p.GetPos() - node->bitsPosition;
  return node;
}

CSwfReader::CSwfReader() : CSwfParser(nullptr, 0) {}

// Reads from the file's current position to its end. With nothing left, the call with null still
// resets the reader and returns null.
std::unique_ptr<CSwf> CSwfReader::Read(CFile& file, bool parseTags) {
  uint64_t length = file.GetLength();
  uint64_t position = file.GetPosition();
  if (position >= length)
    return Read(nullptr, 0, parseTags);
  std::vector<unsigned char> bytes;
  try {
    bytes.resize(static_cast<size_t>(length - position));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  bytes.resize(file.Read(bytes.data(), bytes.size()));
  return Read(bytes.data(), bytes.size(), parseTags);
}

// There are three outcomes: null when the header is not that of a SWF file or declares fewer than
// 21 bytes, a movie with just its 8 header bytes when the body cannot be read, or the movie as
// asked for. The input is copied, so the caller may free it afterwards.
std::unique_ptr<CSwf> CSwfReader::Read(const unsigned char* file, size_t length, bool parseTags) {
  // Clears what an earlier call left, so that one reader can read several files.
  Reset(nullptr, 0);
  m_tagStart = m_headerLength = m_tagEnd = m_bodyLength = m_fileLength = 0;
  m_parent = nullptr;
  m_firstTagPos = 0;
  m_swf = nullptr;
  m_initActionCount = 0;

  if (!file || length < 8)
    return nullptr;
  bool compressed = file[0] == 'C';
  if ((file[0] != 'F' && !compressed) || file[1] != 'W' || file[2] != 'S')
    return nullptr;
  m_fileLength = ReadLE32(file + 4);
  // This limit also keeps the subtraction of 8 below from wrapping.
  if (m_fileLength < 21)
    return nullptr;

  auto swf = std::make_unique<CSwf>(m_fileLength);
  swf->m_data.assign(file, file + 8);
  // The body is stored uncompressed whatever the file held, so the first byte has to say so.
  swf->m_data[0] = 'F';
  uint32_t bodyLength = m_fileLength - 8;
  bool bodyRead = false;
  if (bodyLength <= kMaxBodyLength) {
    // An uncompressed file may be longer than its header declares, and the extra bytes are left
    // out; a shorter one counts as unread.
    if (compressed) {
      bodyRead = SwfInflate(file + 8, length - 8, bodyLength, swf->m_data);
    } else if (length - 8 >= bodyLength) {
      swf->m_data.insert(swf->m_data.end(), file + 8, file + 8 + bodyLength);
      bodyRead = true;
    }
  }
  auto headerOnly = [&swf]() {
    // The tags go before the bytes they point into. The frame fields are reset because they may
    // come from a damaged body.
    swf->RemoveAllTags();
    swf->m_data.resize(8);
    swf->m_data.shrink_to_fit();
    swf->m_frameRect = SRECT{};
    swf->m_frameRate = 0;
    swf->m_frameCount = 0;
    return std::move(swf);
  };
  if (!bodyRead)
    return headerOnly();

  m_swf = swf.get();
  // m_data has its final size here. From now on the reader and the tags hold pointers into it, so
  // it must not grow.
  Reset(swf->m_data.data(), static_cast<uint32_t>(swf->m_data.size()));
  SetPos(8);
  swf->m_frameRect = GetRect();
  GetByte();  // the fraction of the 8.8 frame rate is dropped
  swf->m_frameRate = GetByte();
  swf->m_frameCount = GetWord();
  m_firstTagPos = GetPos();
  if (Overrun())
    return headerOnly();

  // Without parseTags the frame fields are set and the whole body stays in m_data, but there are
  // no tags.
  if (parseTags && !ParseTags(false, nullptr, Length(), 0))
    return headerOnly();
  m_swf = nullptr;
  return swf;
}

// Starts at the movie's first tag or, when nested, at the current position. It succeeds only on an
// End tag (code 0) that lies before end; bytes after that tag are not read.
bool CSwfReader::ParseTags(bool nested, CSwfTag* parent, uint32_t end, int depth) {
  CSwfTag* savedParent = m_parent;
  m_parent = parent;
  if (!nested)
    SetPos(m_firstTagPos);
  bool ok = false;
  for (;;) {
    uint32_t start = GetPos();
    if (start > end || end - start < 2)
      break;  // no End tag before the end of the data
    // The upper 10 bits are the code and the lower 6 the length: 0x0086 is code 2 with 6 bytes. A
    // length of 0x3F means that a 32-bit length follows, which makes the header 6 bytes long.
    uint16_t word = GetWord();
    int code = word >> 6;
    uint32_t length = word & 0x3F;
    uint32_t headerLength = 2;
    if (length == 0x3F) {
      if (end - GetPos() < 4)
        break;
      length = GetDWord();
      headerLength = 6;
    }
    uint32_t bodyStart = GetPos();
    // Compares with the room left, because bodyStart + length could wrap. Inside a sprite, end is
    // the sprite's own end, so an inner tag cannot reach beyond it.
    if (length > end - bodyStart)
      break;  // the tag claims more bytes than there are
    m_tagStart = start;
    m_headerLength = headerLength;
    m_tagEnd = bodyStart + length;
    m_bodyLength = length;
    // A local copy is needed: a sprite runs ParseTags again, which leaves m_tagEnd at the last
    // inner tag.
    uint32_t tagEnd = m_tagEnd;
    if (!ParseTag(code, depth))
      break;
    // Goes on at the declared end of the tag, however much of the body was read.
    SetPos(tagEnd);
    if (code == 0) {
      ok = true;
      break;
    }
  }
  m_parent = savedParent;
  return ok;
}

// Sums the tag's header and body as they stand now, so it has to be called after the ids are
// cleared and while the members still describe this tag.
uint16_t CSwfReader::TagChecksum() const { return SwfChecksum(Data() + m_tagStart, m_tagEnd - m_tagStart); }

// The movie owns the tag from here on. Tags inside a sprite go into the same flat list and become
// dependencies of the sprite as well.
void CSwfReader::Add(CSwfTag* tag) {
  m_swf->AddTag(tag);
  if (m_parent)
    m_parent->AddDependency(tag);
}

// Makes the tag a dependency of the tag found under id instead of the current parent. Without such
// a tag the current parent is used. m_parent is put back, so the tags after this one are not
// affected.
void CSwfReader::AddTagToParent(CSwfTag* tag, uint16_t id) {
  auto it = m_swf->m_tagsByID.find(id);
  if (it == m_swf->m_tagsByID.end()) {
    Add(tag);
    return;
  }
  CSwfTag* savedParent = m_parent;
  m_parent = it->second;
  Add(tag);
  m_parent = savedParent;
}

// False means a damaged tag and ends the whole walk, while a code that is not kept returns true. p
// has its own position and stops at m_tagEnd, so a tag that is too short overruns instead of
// reading bytes of the next one.
bool CSwfReader::ParseTag(int code, int depth) {
  unsigned char* body = Data() + m_tagStart + m_headerLength;
  CSwfParser p(Data(), m_tagEnd);
  p.SetPos(m_tagStart + m_headerLength);
  auto plain = [&](CSwfTag::TAGTYPE type) {
    Add(new CSwfTag(m_swf, static_cast<unsigned char>(code), type, body, m_bodyLength, TagChecksum()));
    return true;
  };
  // The tag's data starts after the id. The overrun test also proves that the body has at least 2
  // bytes, so m_bodyLength - 2 cannot wrap.
  auto withId = [&](CSwfTag::TAGTYPE type) {
    uint16_t id = p.GetIDFromStream();
    if (p.Overrun())
      return false;
    Add(new CSwfTagWithID(m_swf, static_cast<unsigned char>(code), type, body + 2, m_bodyLength - 2, TagChecksum(),
                          id));
    return true;
  };
  switch (code) {
    case 0: case 1: case 5: case 9: case 12: case 18: case 19: case 24: case 25: case 28:
    case 43: case 45: case 57: case 63: case 64: case 71:
      return plain(CSwfTag::kTagOther);
    case 3: case 4: case 13: case 15: case 17: case 61: case 62: case 73: case 74: case 78: case 88:
      return withId(CSwfTag::kTagOther);
    case 6: case 7: case 10: case 14: case 20: case 21: case 23: case 35: case 36: case 46:
    case 48: case 60: case 75: case 84: case 87:
      return ParseDefineCharacter(code);
    case 2: case 22: case 32: case 83:
      return ParseDefineShape(code);
    case 8:
      // A definition without an id: AddTag keeps it in m_jpegTables, not in m_tagsByID.
      return plain(CSwfTag::kTagDefinition);
    case 11: case 33:
      return ParseDefineText(code);
    case 26:
      return ParsePlaceObject2();
    case 34:
      return ParseDefineButton2();
    case 37:
      return ParseDefineEditText();
    case 39:
      return ParseDefineSprite(depth);
    case 56: case 76:
      return ParseAssets();
    case 59:
      return ParseDoInitAction();
    case 70:
      return ParsePlaceObject3();
    case 89:
      return plain(CSwfTag::kTagOther);
    default:
      return true;  // FileAttributes, Metadata and every other tag are not kept
  }
}

// Takes the id and leaves the rest as raw data. kTagDefinition makes AddTag register the id, which
// later tags need in order to link to this one.
bool CSwfReader::ParseDefineCharacter(int code) {
  CSwfParser p(Data(), m_tagEnd);
  p.SetPos(m_tagStart + m_headerLength);
  uint16_t id = p.GetIDFromStream();
  if (p.Overrun())
    return false;
  unsigned char* data = Data() + p.GetPos();
  Add(new CSwfTagWithID(m_swf, static_cast<unsigned char>(code), CSwfTag::kTagDefinition, data, m_bodyLength - 2,
                        TagChecksum(), id));
  return true;
}

bool CSwfReader::ParsePlaceObject2() {
  CSwfParser p(Data(), m_tagEnd);
  p.SetPos(m_tagStart + m_headerLength);
  uint8_t flags = p.GetByte();
  uint16_t depth = p.GetWord();
  if (p.Overrun())
    return false;
  // Bit 0x02 says that a character id follows. Without it there is nothing to clear, and the tag
  // keeps its whole body as data.
  if (!(flags & 0x02)) {
    Add(new CSwfTag(m_swf, 26, CSwfTag::kTagOther, Data() + m_tagStart + m_headerLength, m_bodyLength,
                    TagChecksum()));
    return true;
  }
  uint16_t id = p.GetIDFromStream();
  if (p.Overrun())
    return false;
  // The data begins after the id, so the flags and depth that stand before it are kept in fields.
  auto* tag = new CSwfTagPlaceObject2(m_swf, 26, CSwfTag::kTagOther, Data() + p.GetPos(), m_tagEnd - p.GetPos(),
                                      TagChecksum(), id);
  tag->m_placeFlags = flags;
  tag->m_depth = depth;
  Add(tag);
  return true;
}

bool CSwfReader::ParsePlaceObject3() {
  CSwfParser p(Data(), m_tagEnd);
  p.SetPos(m_tagStart + m_headerLength);
  uint8_t flags = p.GetByte();
  uint8_t flags2 = p.GetByte();
  uint16_t depth = p.GetWord();
  if (flags2 & 0x08)  // the class name comes before the character id
    p.GetString(nullptr);
  uint16_t id = 0;
  if (flags & 0x02)
    id = p.GetIDFromStream();
  if (p.Overrun())
    return false;
  // A missing id and an id of 0 both end here, as a plain tag with no link to a character.
  if (id == 0) {
    Add(new CSwfTag(m_swf, 70, CSwfTag::kTagOther, Data() + m_tagStart + m_headerLength, m_bodyLength,
                    TagChecksum()));
    return true;
  }
  auto* tag = new CSwfTagPlaceObject3(m_swf, 70, CSwfTag::kTagOther, Data() + p.GetPos(), m_tagEnd - p.GetPos(),
                                      TagChecksum(), id);
  tag->m_placeFlags = flags;
  tag->m_placeFlags2 = flags2;
  tag->m_depth = depth;
  Add(tag);
  return true;
}

bool CSwfReader::ParseDefineEditText() {
  CSwfParser p(Data(), m_tagEnd);
  p.SetPos(m_tagStart + m_headerLength);
  uint16_t id = p.GetIDFromStream();
  SRECT bounds = p.GetRect();
  uint8_t flags1 = p.GetByte();
  uint8_t flags2 = p.GetByte();
  uint16_t fontId = 0;
  // The font id is cleared in the bytes too, so its value survives just in m_fontId, from which
  // AddTag makes the link.
  if (flags1 & 0x01)
    fontId = p.GetIDFromStream();
  if (p.Overrun())
    return false;
  auto* tag = new CSwfTagEditText(m_swf, 37, CSwfTag::kTagDefinition, Data() + p.GetPos(), m_tagEnd - p.GetPos(),
                                  TagChecksum(), id);
  // Flag bytes 0D 20 become 0x200D.
  tag->m_flags = static_cast<uint16_t>(flags1 | (flags2 << 8));
  tag->m_bounds = bounds;
  tag->m_fontId = fontId;
  Add(tag);
  return true;
}

bool CSwfReader::ParseDefineText(int code) {
  CSwfParser p(Data(), m_tagEnd);
  p.SetPos(m_tagStart + m_headerLength);
  uint16_t id = p.GetIDFromStream();
  if (p.Overrun())
    return false;
  uint32_t dataStart = p.GetPos();
  // A unique_ptr, because a damaged record returns early; release() hands the tag to the movie.
  // The checksum stays 0 until the font ids of all records are cleared.
  auto tag = std::make_unique<CSwfTagStaticText>(m_swf, static_cast<unsigned char>(code), CSwfTag::kTagDefinition,
                                                 Data() + dataStart, m_tagEnd - dataStart, 0, id);
  tag->m_isText2 = code == 33;
  tag->m_textStart = Data() + dataStart;
  p.GetRect();
  MATRIX m;
  p.GetMatrix(&m);
  int glyphBits = p.GetByte();
  int advanceBits = p.GetByte();
  tag->m_firstRecordOffset = p.GetPos() - dataStart;
  for (;;) {
    uint8_t flags = p.GetByte();
    // Past the end GetByte returns 0 as well, so this test must come before the one for the
    // closing zero byte.
    if (p.Overrun())
      return false;
    if (flags == 0)
      break;
    CSwfTagStaticText::TextRecord record{flags, 0, 0, 0};
    if (flags & 0x08)
      record.fontId = p.GetIDFromStream();
    // With code 11 and flags 0x0F at offset 12, the font id is at 13 and 14 and position is 15.
    // Colour 3, two offsets 4, height 2 and glyph count 1 make 10 bytes; three glyphs of 4 + 8
    // bits take 36 bits, so 5 bytes, and length becomes 15.
    record.position = p.GetPos() - dataStart;
    if (flags & 0x04)
      p.Skip(code == 33 ? 4 : 3);
    if (flags & 0x01)
      p.GetWord();
    if (flags & 0x02)
      p.GetWord();
    if (flags & 0x08)
      p.GetWord();
    int glyphs = p.GetByte();
    p.InitBits();
    for (int i = 0; i < glyphs && !p.Overrun(); ++i) {
      p.GetBits(glyphBits);
      p.GetSBits(advanceBits);
    }
    if (p.Overrun())
      return false;
    record.length = static_cast<int32_t>(p.GetPos() - dataStart - record.position);
    tag->m_records.push_back(record);
  }
  tag->m_checksum = TagChecksum();
  Add(tag.release());
  return true;
}

bool CSwfReader::ParseDefineButton2() {
  CSwfParser p(Data(), m_tagEnd);
  p.SetPos(m_tagStart + m_headerLength);
  uint16_t id = p.GetIDFromStream();
  if (p.Overrun())
    return false;
  uint32_t dataStart = p.GetPos();
  auto tag = std::make_unique<CSwfTagDefineButton2>(m_swf, 34, CSwfTag::kTagDefinition, Data() + dataStart,
                                                    m_tagEnd - dataStart, 0, id);
  // m_body keeps the start that the record positions count from, because m_data moves past the
  // records below. The first record has its flags at offset 3 and its id at 4 and 5, so its
  // position is 6.
  tag->m_body = Data() + dataStart;
  tag->m_bodyLength = m_tagEnd - dataStart;
  tag->m_trackAsMenu = p.GetByte();
  tag->m_actionOffset = p.GetWord();
  for (;;) {
    uint8_t flags = p.GetByte();
    if (p.Overrun())
      return false;
    if (flags == 0)
      break;
    CSwfTagDefineButton2::ButtonRecord record{flags, 0, 0, 0};
    record.characterId = p.GetIDFromStream();
    record.position = p.GetPos() - dataStart;
    p.GetWord();  // depth
    MATRIX m;
    p.GetMatrix(&m);
    CXFORM cx;
    p.GetColorTransform(&cx, true);
    // Taken before the filters and the blend mode, so length covers the depth, matrix and colour
    // transform alone.
    record.length = static_cast<int32_t>(p.GetPos() - dataStart - record.position);
    if ((flags & 0x10) && !SkipFilterList(p))
      return false;
    if (flags & 0x20)
      p.GetByte();  // blend mode
    if (p.Overrun())
      return false;
    tag->m_records.push_back(record);
  }
  // The tag's data is what follows the records: the actions.
  tag->m_data = Data() + p.GetPos();
  tag->m_dataLen = m_tagEnd - p.GetPos();
  tag->m_checksum = TagChecksum();
  Add(tag.release());
  return true;
}

bool CSwfReader::ParseDefineShape(int code) {
  CSwfParser p(Data(), m_tagEnd);
  p.SetPos(m_tagStart + m_headerLength);
  uint16_t id = p.GetIDFromStream();
  if (p.Overrun())
    return false;
  // Data, length and checksum are filled in at the end, when the walk has found where the data
  // starts and has cleared the bitmap ids.
  auto tag = std::make_unique<CSwfTagDefineShape>(m_swf, static_cast<unsigned char>(code), CSwfTag::kTagDefinition,
                                                  nullptr, 0, 0, id);
  tag->m_bounds = p.GetRect();
  if (code == 83) {
    tag->m_edgeBounds = p.GetRect();
    tag->m_shapeFlags = p.GetByte();
  }
  if (p.Overrun())
    return false;
  tag->m_styles = ParseShapeRecord(static_cast<unsigned char>(code), p, false);
  if (!tag->m_styles || p.Overrun())
    return false;
  // The data starts after the last byte walked: after the end record or, if the shape had a
  // new-styles record, after the bit counts of that second node.
  tag->m_data = Data() + p.GetPos();
  tag->m_dataLen = m_tagEnd - p.GetPos();
  tag->m_checksum = TagChecksum();
  Add(tag.release());
  return true;
}

bool CSwfReader::ParseDefineSprite(int depth) {
  // Top-level tags have depth 0, so sprites at depths 0 to 7 are read and one at depth 8 fails the
  // movie.
  if (depth >= kMaxSpriteNesting)
    return false;
  uint32_t tagStart = m_tagStart;
  uint32_t tagEnd = m_tagEnd;
  // Uses the reader's own position, not a local parser, because the nested ParseTags goes on from
  // it.
  SetPos(m_tagStart + m_headerLength);
  // The id and the frame count take 4 bytes.
  if (m_bodyLength < 4)
    return false;
  uint16_t id = GetIDFromStream();
  auto* sprite = new CSwfTagWithID(m_swf, 39, CSwfTag::kTagDefinition, Data() + GetPos(), tagEnd - GetPos(), 0, id);
  // Added before its inner tags, so it precedes them in the movie's list. The list may grow
  // meanwhile, but that moves the unique_ptrs and not the tag, so sprite stays valid.
  Add(sprite);
  GetWord();  // frame count
  if (!ParseTags(true, sprite, tagEnd, depth + 1))
    return false;
  // Needs the saved bounds, since the inner tags have overwritten the members. It comes last so
  // that the ids inside the sprite are already cleared.
  sprite->m_checksum = SwfChecksum(Data() + tagStart, tagEnd - tagStart);
  return true;
}

bool CSwfReader::ParseDoInitAction() {
  CSwfParser p(Data(), m_tagEnd);
  p.SetPos(m_tagStart + m_headerLength);
  uint16_t id = p.GetIDFromStream();
  if (p.Overrun())
    return false;
  auto* tag = new CSwfTagWithID(m_swf, 59, CSwfTag::kTagDefinition, Data() + p.GetPos(), m_tagEnd - p.GetPos(),
                                TagChecksum(), id);
  // Numbers these tags in reading order through the whole movie, inside sprites or not.
  tag->m_sequence = m_initActionCount++;
  AddTagToParent(tag, id);
  return true;
}

// Reads pairs of an id and a zero-terminated name. No tag is kept for the list itself, and an id
// must be defined earlier in the file for its name to count.
bool CSwfReader::ParseAssets() {
  CSwfParser p(Data(), m_tagEnd);
  p.SetPos(m_tagStart + m_headerLength);
  uint16_t count = p.GetWord();
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t id = p.GetIDFromStream();
    uint32_t nameLength = 0;
    const char* name = p.GetString(&nameLength);
    if (p.Overrun() || !name)
      return false;
    std::u16string wide;
    ConvertToWideString(name, wide);
    // With ids cleared, equal definitions have equal checksums; adding the name's sum lets named
    // ones differ. AddAsset returns null for id 0, an unknown id, a shape or a name already taken,
    // and then the checksum stays as it is.
    if (CSwfTag* tag = m_swf->AddAsset(id, wide))
      tag->m_checksum = static_cast<uint16_t>(tag->m_checksum + NameChecksum(name, nameLength));
  }
  return true;
}
