/*
 * Builds SWF test data byte by byte: hex text becomes byte vectors and back, and small pieces are
 * joined into tags, whole movies and their compressed form. Word supplies the low-byte-first
 * 16-bit fields that Tag and Movie write. Tag bodies go into Tag, tags into Movie, and a finished
 * movie into Deflated, which relies on the length field being filled in already.
 */
#include "SwfTestSupport.h"

#include "mivrel/File.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>

Bytes Hex(const std::string& text) {
  Bytes out;
  int pending = -1;
  for (char ch : text) {
    if (std::isspace(static_cast<unsigned char>(ch)))
      continue;
    int v = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : (std::toupper(ch) - 'A' + 10);
    if (pending < 0) {
      pending = v;
    } else {
      out.push_back(static_cast<uint8_t>(pending * 16 + v));
      pending = -1;
    }
  }
  if (pending >= 0)
    throw std::invalid_argument("odd hex digit count");
  return out;
}

std::string ToHex(const uint8_t* bytes, size_t count) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < count; ++i) {
    // The space goes before each byte but the first, so none trails. The longest piece is three
    // characters and the terminator, which just fills the buffer.
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
    s += buf;
  }
  return s;
}

std::string ToHex(const Bytes& bytes) { return ToHex(bytes.data(), bytes.size()); }

Bytes FileBytes(const CMemFile& file) {
  const uint8_t* data = file.GetData();
  return Bytes(data, data + file.GetLength());
}

Bytes Word(unsigned value) { return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}; }

Bytes CString8(const std::string& text) {
  Bytes b(text.begin(), text.end());
  b.push_back(0);
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Tag(int code, const Bytes& body, bool forceLong) {
  Bytes out;
  // The value 63 in the low six bits marks the long header, so a short body ends at 62. Code 87
  // with a seven-byte body and forceLong gives 87 * 64 + 63 = 5631, written FF 15, then 07 00 00
  // 00.
  if (body.size() <= 62 && !forceLong) {
    out = Word(static_cast<unsigned>(code << 6) | static_cast<unsigned>(body.size()));
  } else {
    out = Word(static_cast<unsigned>(code << 6) | 0x3F);
    uint32_t n = static_cast<uint32_t>(body.size());
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<uint8_t>(n >> (8 * i)));
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes Movie(const Bytes& tags, int version, int frames) {
  Bytes out = {'F', 'W', 'S', static_cast<uint8_t>(version), 0, 0, 0, 0};
  out.push_back(0x08);  // RECT of nbits 1, all zero
  out.push_back(0x00);
  out.push_back(0x00);  // 12 fps in 8.8
  out.push_back(12);
  Bytes count = Word(static_cast<unsigned>(frames));
  out.insert(out.end(), count.begin(), count.end());
  out.insert(out.end(), tags.begin(), tags.end());
  // The length counts the header too, so it can be filled in only after everything is appended.
  uint32_t n = static_cast<uint32_t>(out.size());
  for (int i = 0; i < 4; ++i)
    out[4 + i] = static_cast<uint8_t>(n >> (8 * i));
  return out;
}

Bytes Deflated(const Bytes& movie) {
  uLongf size = compressBound(static_cast<uLong>(movie.size() - 8));
  Bytes out(movie.begin(), movie.begin() + 8);
  out[0] = 'C';
  out.resize(8 + size);
  // compress reads the room available from size and stores the bytes used there, hence the second
  // resize. The header stays plain, and its length field still gives the inflated size.
  if (compress(out.data() + 8, &size, movie.data() + 8, static_cast<uLong>(movie.size() - 8)) != Z_OK)
    throw std::runtime_error("compress failed");
  out.resize(8 + size);
  return out;
}
