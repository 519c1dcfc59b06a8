// Helpers shared by the SWF tests: hex fixtures and hand-built movies.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class CMemFile;

using Bytes = std::vector<uint8_t>;

// "78 00 05" -> {0x78, 0x00, 0x05}; spaces are ignored.
Bytes Hex(const std::string& text);
std::string ToHex(const Bytes& bytes);
std::string ToHex(const uint8_t* bytes, size_t count);

// The whole content of a memory file.
Bytes FileBytes(const CMemFile& file);

// A tag with the short header when the body fits 62 bytes and `forceLong` is
// off, else the long one.
Bytes Tag(int code, const Bytes& body, bool forceLong = false);
Bytes Cat(std::initializer_list<Bytes> parts);
Bytes Word(unsigned value);
Bytes CString8(const std::string& text);  // bytes and the terminating zero

// An uncompressed movie: "FWS", version, length, a zero stage RECT, 12 fps,
// `frames` frames, then the tags (the caller adds the End tag).
Bytes Movie(const Bytes& tags, int version = 10, int frames = 1);
// The same movie with its body deflated ("CWS").
Bytes Deflated(const Bytes& movie);
