/*
 * Gathers SWF output in a small buffer and writes it to a seekable file, or just adds up its size
 * when no file is attached. Tags are bracketed: StartTag notes a position and leaves an empty
 * header, the Put methods add the body, and FinishTag goes back to fill in code and length.
 * Bit-packed records collect in a separate one-byte accumulator, which must be flushed before
 * whole bytes follow. ScriptRecorder wraps a movie around this: Create remembers the offsets of
 * the header fields, later calls return to them, and Close patches length and frame count before
 * compressing the body.
 */
#include "SWFExport/SRECORD.h"

#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "revozodod/UTF.h"

#include <lzma/LzmaEnc.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace {

// |value| without overflow for the most negative int.
uint32_t Magnitude(int value) {
  return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

}  // namespace

// ---------------------------------------------------------------------------
// Recorder

Recorder::Recorder() = default;

Recorder::~Recorder() = default;

void Recorder::Attach(CFile* f) {
  file = f;
  bufferLength = 0;
}

int Recorder::GetPos() const {
  // The file position lags behind by whatever still waits in the buffer, so both are added;
  // callers get the logical position without a flush.
  if (file)
    return static_cast<int>(file->GetPosition()) + bufferLength;
  return countedBytes + bufferLength;
}

void Recorder::SetPos(int position) {
  // Pending bytes belong at the old position, so they must go out before the seek. Without a file
  // the count stays where it is.
  Flush();
  if (file)
    file->Seek(position, CFile::begin);
}

void Recorder::Flush() {
  if (bufferLength == 0)
    return;
  if (file)
    file->Write(buffer, static_cast<size_t>(bufferLength));
  else
    countedBytes += bufferLength;
  bufferLength = 0;
}

void Recorder::Reserve(int count) {
  // Integers are kept whole in the buffer: if the next few bytes do not fit, what is there goes
  // out first.
  if (bufferLength > 0 && bufferLength + count > kBufferSize)
    Flush();
}

void Recorder::PutByte(unsigned char value) {
  Reserve(1);
  buffer[bufferLength++] = value;
}

void Recorder::PutWord(unsigned short value) {
  Reserve(2);
  buffer[bufferLength++] = static_cast<unsigned char>(value);
  buffer[bufferLength++] = static_cast<unsigned char>(value >> 8);
}

void Recorder::PutDWord(unsigned int value) {
  Reserve(4);
  for (int i = 0; i < 4; ++i)
    buffer[bufferLength++] = static_cast<unsigned char>(value >> (8 * i));
}

void Recorder::PutData(const void* data, int length) {
  if (length <= 0)
    return;
  // Small blocks are copied. One that would fill the buffer goes straight out after a flush, which
  // keeps the order: with 500 bytes waiting, 11 more are copied, but 12 more are written directly.
  if (bufferLength + length < kBufferSize) {
    std::memcpy(buffer + bufferLength, data, static_cast<size_t>(length));
    bufferLength += length;
    return;
  }
  Flush();
  if (file)
    file->Write(data, static_cast<size_t>(length));
  else
    countedBytes += length;
}

void Recorder::StartTag(int code, signed char isLong) {
  tagCode = code;
  // Holds the start of the one open tag; another StartTag before FinishTag would replace it, and
  // the first header could no longer be patched.
  tagStart = GetPos();
  tagLong = isLong != 0;
  if (dumpTags && dumpTarget)
    dumpTarget->Dump("<SwfTag code=%d pos=%d ", code, tagStart);
  PutWord(0);
  if (tagLong)
    PutDWord(0);
}

void Recorder::PromoteToLongHeader(int bodyLength) {
  // Four more header bytes go in front of the body: move the body up.
  if (!file) {
    // The measured size must match what a file would hold, so the count grows by the difference
    // between a 6-byte and a 2-byte header.
    countedBytes += 4;
    return;
  }
  Flush();
  // The body is read whole before anything is written, because its new place, four bytes on,
  // overlaps the old one.
  std::vector<unsigned char> body(static_cast<size_t>(bodyLength));
  file->Seek(tagStart + 2, CFile::begin);
  size_t got = file->Read(body.data(), body.size());
  if (got != body.size())
    AfxThrowFileException(CFileException::endOfFile);
  file->Seek(tagStart + 6, CFile::begin);
  file->Write(body.data(), body.size());
}

void Recorder::FinishTag() {
  int end = GetPos();
  // Body length without the header: 6 bytes for the long form (code word and 32-bit length), 2 for
  // the short one.
  int length = end - tagStart - (tagLong ? 6 : 2);
  if (!tagLong && length > 62) {
    // A short header holds at most 62 body bytes; a longer body would
    // corrupt the file, so the tag takes the long form.
    PromoteToLongHeader(length);
    tagLong = true;
    end += 4;
  }
  if (dumpTags && dumpTarget) {
    dumpTarget->Dump("len=%d >\n", length);
    dumpTarget->Dump("</SwfTag>\n");
  }
  if (file) {
    Flush();
    file->Seek(tagStart, CFile::begin);
    if (tagLong) {
      // The low six bits set to 0x3F announce the long form. Code 87 gives 87 << 6 | 0x3F =
      // 0x15FF, written as FF 15, followed by the 32-bit length.
      PutByte(static_cast<unsigned char>((tagCode << 6) | 0x3F));
      PutByte(static_cast<unsigned char>(tagCode >> 2));
      PutDWord(static_cast<unsigned int>(length));
    } else {
      // Code and length share one word: code 9 with a 3-byte body gives 9 << 6 | 3 = 0x0243.
      PutWord(static_cast<unsigned short>((tagCode << 6) | length));
    }
    // The patched header must leave the buffer before the seek, or it would land after the tag
    // instead of at its start.
    Flush();
    file->Seek(end, CFile::begin);
  }
  tagCode = 0;
}

void Recorder::AbandonTag() {
  CutBack(tagStart);
  tagCode = 0;
}

void Recorder::CutBack(int position) {
  // Bytes written before the position may still wait in the buffer (a file
  // header, a sprite's frame count): only those after it go.
  position = std::max(position, 0);
  const int bufferStart = file ? static_cast<int>(file->GetPosition()) : countedBytes;
  // If the cut falls inside the buffer, shortening the buffer is enough: with 1000 bytes in the
  // file and 50 waiting, position 1020 keeps 20. Position 990 drops the buffer and shortens the
  // file itself.
  if (position >= bufferStart && position <= bufferStart + bufferLength) {
    bufferLength = position - bufferStart;
  } else {
    bufferLength = 0;
    if (file) {
      if (file->GetLength() > static_cast<uint64_t>(position))
        file->SetLength(static_cast<uint64_t>(position));
      file->Seek(position, CFile::begin);
    } else {
      countedBytes = position;
    }
  }
  // A partly filled bit accumulator belongs to the dropped output and must not leak into what is
  // written next.
  InitBits();
}

void Recorder::InitBits() {
  bitBuffer = 0;
  bitsFree = 8;
}

// Writes the low `count` bits of `value`, highest first. Negative numbers go out in two's
// complement, so -3 in 4 bits is 1101; the caller must pick a width that leaves room for the sign.
void Recorder::PutBits(int value, int count) {
  if (count <= 0)
    return;
  if (count > 32)
    count = 32;
  uint32_t v = static_cast<uint32_t>(value);
  while (count > 0) {
    int take = std::min(count, bitsFree);
    // Takes as many of the remaining top bits as the current byte has room for. Twelve bits on a
    // fresh byte go out as eight, then four that stay in bitBuffer until more bits or FlushBits
    // complete them.
    uint32_t bits = (v >> (count - take)) & ((1u << take) - 1);
    bitBuffer |= static_cast<int>(bits << (bitsFree - take));
    bitsFree -= take;
    count -= take;
    if (bitsFree == 0) {
      PutByte(static_cast<unsigned char>(bitBuffer));
      bitBuffer = 0;
      bitsFree = 8;
    }
  }
}

void Recorder::FlushBits() {
  // Pads the last byte with zero bits. On a byte boundary nothing is written, so a second flush
  // adds no stray byte.
  if (bitsFree < 8)
    PutByte(static_cast<unsigned char>(bitBuffer));
  bitBuffer = 0;
  bitsFree = 8;
}

// Number of significant bits, without a sign bit; zero gives 0. Four bits are skipped at a time:
// 300 becomes 18, then 1, with n at 8, and the last step makes 9. Callers writing signed fields
// add one.
int Recorder::CountBits(unsigned int value) {
  int n = 0;
  while (value > 0xF) {
    value >>= 4;
    n += 4;
  }
  while (value) {
    value >>= 1;
    ++n;
  }
  return n;
}

// Folds one more value into a running maximum of magnitudes, so a chain of calls finds the largest
// of several fields.
int Recorder::CheckMag(int value, int minimum) {
  uint32_t m = Magnitude(value);
  uint32_t mi = static_cast<uint32_t>(minimum);
  return static_cast<int>(std::max(m, mi));
}

void Recorder::PutRect(const SRECT* r) {
  uint32_t m = std::max({Magnitude(r->xmin), Magnitude(r->xmax), Magnitude(r->ymin), Magnitude(r->ymax)});
  // One width serves all four sides, with one bit added for the sign; the 5-bit width field limits
  // it to 31. A stage of 11000 by 8000 twips needs 14 + 1 = 15 bits a side, so 5 + 60 = 65 bits,
  // or 9 bytes.
  int nbits = std::min(CountBits(m) + 1, 31);
  InitBits();
  PutBits(nbits, 5);
  PutBits(r->xmin, nbits);
  PutBits(r->xmax, nbits);
  PutBits(r->ymin, nbits);
  PutBits(r->ymax, nbits);
  FlushBits();
}

void Recorder::PutMatrix(const MATRIX* m) {
  InitBits();
  if (!m) {
    // An identity matrix is two clear flags and a zero 5-bit width, seven bits that pad to this
    // single zero byte.
    PutByte(0);
    return;
  }
  // Scale is left out when both factors are exactly 1.0 in 16.16. For a = 0x8000 and d = 0x10000
  // the larger needs 17 bits, so both are written in 18.
  if (!(m->a == 0x10000 && m->d == 0x10000)) {
    int n = std::min(CountBits(std::max(Magnitude(m->a), Magnitude(m->d))) + 1, 31);
    PutBits(1, 1);
    PutBits(n, 5);
    PutBits(m->a, n);
    PutBits(m->d, n);
  } else {
    PutBits(0, 1);
  }
  if (m->b != 0 || m->c != 0) {
    int n = std::min(CountBits(std::max(Magnitude(m->b), Magnitude(m->c))) + 1, 31);
    PutBits(1, 1);
    PutBits(n, 5);
    PutBits(m->b, n);
    PutBits(m->c, n);
  } else {
    PutBits(0, 1);
  }
  // Translation has no presence flag: width 0 stands for no movement, and the sign bit is added
  // only when there is something to write.
  int n = CountBits(std::max(Magnitude(m->tx), Magnitude(m->ty)));
  if (n)
    n = std::min(n + 1, 31);
  PutBits(n, 5);
  PutBits(m->tx, n);
  PutBits(m->ty, n);
  FlushBits();
}

void Recorder::PutColor(SRGB color, signed char withAlpha) {
  if (outlineOnly) {
    PutByte(outlineColor.rgb.red);
    PutByte(outlineColor.rgb.green);
    PutByte(outlineColor.rgb.blue);
    if (withAlpha)
      PutByte(255);
    return;
  }
  PutByte(color.rgb.red);
  PutByte(color.rgb.green);
  PutByte(color.rgb.blue);
  if (withAlpha)
    PutByte(color.rgb.alpha);
}

void Recorder::PutColorTransform(const ColorTransform* cx, signed char withAlpha) {
  bool mult = (cx->flags & ColorTransform::needMultiply) != 0;
  bool add = (cx->flags & ColorTransform::needAdd) != 0;
  int m = 0;
  if (mult) {
    m = CheckMag(cx->ra, m);
    m = CheckMag(cx->ga, m);
    m = CheckMag(cx->ba, m);
    if (withAlpha)
      m = CheckMag(cx->aa, m);
  }
  if (add) {
    m = CheckMag(cx->rb, m);
    m = CheckMag(cx->gb, m);
    m = CheckMag(cx->bb, m);
    if (withAlpha)
      m = CheckMag(cx->ab, m);
  }
  // All terms share one width, held in a 4-bit field, hence the limit of 15. A multiplier of 256
  // needs 9 bits and a sign, so 10.
  int nbits = std::min(CountBits(static_cast<unsigned int>(m)) + 1, 15);
  InitBits();
  // The add flag comes before the multiply flag, yet the multiply terms come first in the data
  // below.
  PutBits(add ? 1 : 0, 1);
  PutBits(mult ? 1 : 0, 1);
  PutBits(nbits, 4);
  if (mult) {
    PutBits(cx->ra, nbits);
    PutBits(cx->ga, nbits);
    PutBits(cx->ba, nbits);
    if (withAlpha)
      PutBits(cx->aa, nbits);
  }
  if (add) {
    PutBits(cx->rb, nbits);
    PutBits(cx->gb, nbits);
    PutBits(cx->bb, nbits);
    if (withAlpha)
      PutBits(cx->ab, nbits);
  }
  FlushBits();
}

void Recorder::PutSoundInfo(const SoundEnvelope* envelope, int inPoint, int outPoint, int loopCount,
                            int syncFlags) {
  int flags = 0;
  if (inPoint != 0)
    flags |= 0x01;
  if (outPoint > 0)
    flags |= 0x02;
  if (loopCount > 1)
    flags |= 0x04;
  if (envelope && envelope->Count() > 0) {
    const SoundEnvelopePoint& first = envelope->points[0];
    // A single point at full level on both channels changes nothing, so such an envelope is left
    // out.
    bool neutral = envelope->Count() == 1 && first.level0 == 32768 && first.level1 == 32768;
    if (!neutral)
      flags |= 0x08;
  }
  if (syncFlags & 0x02)  // SyncStop: nothing else is written
    flags = 0;
  // Presence flags fill the low four bits and the sync mode the next two: three loops with sync 1
  // give 0x14, followed by the loop count. The optional fields must follow in flag order.
  PutByte(static_cast<unsigned char>(flags | ((syncFlags & 0x03) << 4)));
  if (flags & 0x01)
    PutDWord(static_cast<unsigned int>(inPoint));
  if (flags & 0x02)
    PutDWord(static_cast<unsigned int>(outPoint));
  if (flags & 0x04)
    PutWord(static_cast<unsigned short>(loopCount));
  if (flags & 0x08) {
    const int count = envelope->Count();
    PutByte(static_cast<unsigned char>(count));
    for (int i = 0; i < count; ++i) {
      PutDWord(envelope->points[i].mark44);
      PutWord(envelope->points[i].level0);
      PutWord(envelope->points[i].level1);
    }
  }
}

void Recorder::PutString(const char* text) {
  // Null text is written like an empty string, as the terminator alone, so the field is still
  // there for a reader.
  if (text)
    PutData(text, static_cast<int>(std::strlen(text)));
  PutByte(0);
}

void Recorder::PutString(const char16_t* text, bool) {
  if (text) {
    std::string utf8 = revozodod::utility::UTF16to8(std::u16string_view(text));
    PutData(utf8.data(), static_cast<int>(utf8.size()));
  }
  PutByte(0);
}

// ---------------------------------------------------------------------------
// ScriptRecorder: the file as a whole

ScriptRecorder::ScriptRecorder() = default;

ScriptRecorder::~ScriptRecorder() {
  // Close calls ReleaseJpegState as well, so it has to tolerate being run twice.
  ReleaseJpegState();
  ReleaseStream();
}

void ScriptRecorder::Create(const SRECT* stage, int rate, unsigned char swfVersion, SwfCompressionType kind) {
  // The order of the two checks matters: LZMA asked for at version 5 first falls back to zlib,
  // then to none.
  if (kind == kSwfCompressionLZMA && swfVersion <= 12)
    kind = kSwfCompressionZlib;
  if (kind == kSwfCompressionZlib && swfVersion <= 5)
    kind = kSwfCompressionNone;
  compression = kind;
  PutByte(kind == kSwfCompressionLZMA ? 'Z' : kind == kSwfCompressionZlib ? 'C' : 'F');
  PutByte('W');
  PutByte('S');
  PutByte(swfVersion);
  lengthPos = GetPos();
  PutDWord(0);
  // Everything from here on is what CompressScript packs; the signature, version and length before
  // it stay readable.
  bodyPos = GetPos();
  PutRect(stage);
  rectSize = GetPos() - bodyPos;
  // The rate comes in as 16.16 and is stored as 8.8, fraction byte first: 12.5 frames, 0x0C8000,
  // is written as 80 0C.
  PutByte(static_cast<unsigned char>((rate >> 8) & 0xFF));
  PutByte(static_cast<unsigned char>((rate >> 16) & 0xFF));
  frameCountPos = GetPos();
  PutWord(0);
  frameCount = 0;
  version = swfVersion;
  frameRate = rate;
}

// Works on a file whose header Create has written. tagStart is not adjusted when the data moves,
// so call it between tags.
void ScriptRecorder::SetHeaderData(const SRECT* stage, int rate) {
  if (bodyPos < 0 || !file)
    return;
  Flush();
  int end = GetPos();
  if (stage && stage->xmin == 0 && stage->ymin == 0 && stage->xmax > 0 && stage->ymax > 0) {
    int n = CountBits(static_cast<unsigned int>(std::max(stage->xmax, stage->ymax)));
    // Predicts the bytes PutRect will use: 5 + 4(n + 1) bits, rounded up. The sum is odd, so it
    // never ends on a byte boundary and the + 1 is right. A larger side of 11000 gives 65 bits and
    // 9 bytes; 40000 gives 73 bits and 10 bytes.
    int newSize = (4 * n + 9) / 8 + 1;
    if (newSize == rectSize) {
      SetPos(bodyPos);
      PutRect(stage);
      Flush();
    } else {
      int tailStart = bodyPos + rectSize;
      std::vector<unsigned char> tail;
      try {
        tail.resize(static_cast<size_t>(end - tailStart));
      } catch (const std::bad_alloc&) {
        // Without memory for the tail nothing has been changed yet, so the old stage and rate both
        // stay.
        SetPos(end);
        return;
      }
      file->Seek(tailStart, CFile::begin);
      if (file->Read(tail.data(), tail.size()) != tail.size())
        AfxThrowFileException(CFileException::endOfFile);
      file->SetLength(static_cast<uint64_t>(bodyPos));
      file->Seek(bodyPos, CFile::begin);
      PutRect(stage);
      PutData(tail.data(), static_cast<int>(tail.size()));
      Flush();
      int diff = newSize - rectSize;
      // Offsets behind the rectangle move with the data; lengthPos lies in front of it and keeps
      // its value.
      frameCountPos += diff;
      if (backgroundPos >= 0)
        backgroundPos += diff;
      end += diff;
      rectSize = newSize;
    }
  }
  if (rate > 0) {
    SetPos(bodyPos + rectSize);
    PutByte(static_cast<unsigned char>((rate >> 8) & 0xFF));
    PutByte(static_cast<unsigned char>((rate >> 16) & 0xFF));
    frameRate = rate;
  }
  Flush();
  SetPos(end);
}

void ScriptRecorder::CreateSprite(unsigned char swfVersion, int rate) {
  // No length field exists here, so Close skips that patch and fills in just the frame count.
  lengthPos = -1;
  frameCountPos = GetPos();
  PutWord(0);
  frameCount = 0;
  version = swfVersion;
  frameRate = rate;
}

void ScriptRecorder::ShowFrame() {
  StartTag(1, 0);
  FinishTag();
  ++frameCount;
}

void ScriptRecorder::WriteBackgroundTag(SRGB color) {
  StartTag(9, 0);
  PutColor(color, 0);
  FinishTag();
}

void ScriptRecorder::SetBackgroundColor(SRGB color) {
  if (backgroundPos < 0) {
    // The first call fixes the tag's place. Later calls overwrite it there, which works because
    // the tag has a constant size: a 2-byte header and three colour bytes.
    backgroundPos = GetPos();
    WriteBackgroundTag(color);
    return;
  }
  if (GetPos() == 0 || !file)
    return;
  Flush();
  int here = GetPos();
  SetPos(backgroundPos);
  WriteBackgroundTag(color);
  Flush();
  SetPos(here);
}

void ScriptRecorder::Protect(const char16_t* digest, bool) {
  StartTag(24, 0);
  if (digest) {
    PutWord(0);
    PutString(digest);
  }
  FinishTag();
}

void ScriptRecorder::Protect(const char* digest) {
  StartTag(24, 0);
  if (digest) {
    PutWord(0);
    PutString(digest);
  }
  FinishTag();
}

void ScriptRecorder::EnableTelementy(const char* digest) {
  StartTag(93, 0);
  PutWord(0);
  if (digest)
    PutData(digest, 32);
  FinishTag();
}

void ScriptRecorder::WriteFrameLabel(const char16_t* label, bool) {
  StartTag(43, 1);
  PutString(label);
  FinishTag();
}

void ScriptRecorder::WriteFrameLabelAndBookmark(const char16_t* label, bool) {
  StartTag(43, 1);
  PutString(label);
  PutByte(1);
  FinishTag();
}

// Order matters: the End tag must count in the length, and both patches must be done before
// compression, since the frame count lies inside the packed body. The stored length is that of the
// uncompressed movie.
void ScriptRecorder::Close() {
  ReleaseJpegState();
  PutWord(0);  // End
  if (!file) {
    Flush();
    return;
  }
  Flush();
  const int length = GetPos();
  // A writer that stepped back (a dropped tag) may have left bytes past the
  // End tag; they are no part of the movie and must not be compressed or
  // copied with it.
  if (file->GetLength() > static_cast<uint64_t>(length))
    file->SetLength(static_cast<uint64_t>(length));
  if (lengthPos >= 0) {
    SetPos(lengthPos);
    PutDWord(static_cast<unsigned int>(length));
  }
  Flush();
  SetPos(frameCountPos);
  PutWord(static_cast<unsigned short>(frameCount));
  Flush();
  if (compression != kSwfCompressionNone)
    CompressScript();
}

void ScriptRecorder::MarkUncompressed() {
  Flush();
  uint64_t here = file->GetPosition();
  // The signature is taken to be at offset 0, so the movie must begin at the start of its file.
  file->Seek(0, CFile::begin);
  const unsigned char f = 'F';
  file->Write(&f, 1);
  file->Seek(static_cast<int64_t>(here), CFile::begin);
}

// Returns null on failure instead of throwing, so the C encoder can report the error through its
// result code.
void* ScriptRecorder::lzmaAlloc(void*, size_t size) { return new (std::nothrow) unsigned char[size]; }

void ScriptRecorder::lzmaFree(void*, void* address) { delete[] static_cast<unsigned char*>(address); }

void ScriptRecorder::CompressScript() {
  if (!file || bodyPos < 0)
    return;
  Flush();
  uint64_t fileLength = file->GetLength();
  if (fileLength == 0 || fileLength <= static_cast<uint64_t>(bodyPos))
    return;
  size_t n = static_cast<size_t>(fileLength - static_cast<uint64_t>(bodyPos));
  std::vector<unsigned char> body;
  std::vector<unsigned char> out;
  try {
    body.resize(n);
    // Room for data that does not shrink: for 1000 bytes, 1262 with zlib and 5346 with LZMA.
    out.resize(compression == kSwfCompressionLZMA ? n + n / 4 + 4096 : n + n / 4 + 12);
  } catch (const std::bad_alloc&) {
    MarkUncompressed();
    return;
  }
  file->Seek(bodyPos, CFile::begin);
  if (file->Read(body.data(), n) != n) {
    MarkUncompressed();
    return;
  }

  size_t packed = 0;
  bool ok = false;
  if (compression == kSwfCompressionZlib) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) == Z_OK) {
      zs.next_in = body.data();
      zs.avail_in = static_cast<uInt>(n);
      zs.next_out = out.data();
      zs.avail_out = static_cast<uInt>(out.size());
      // The whole body goes through in one call; anything but Z_STREAM_END means it was not
      // finished within the output buffer.
      ok = deflate(&zs, Z_FINISH) == Z_STREAM_END;
      packed = zs.total_out;
      deflateEnd(&zs);
    }
    ok = ok && packed < n;
  } else {
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = 0x1000000;
    props.lc = 3;
    props.lp = 0;
    props.pb = 2;
    props.fb = 128;
    props.writeEndMark = 1;
    // hardware_concurrency may return 0 when the count is unknown; that also selects one thread.
    props.numThreads = std::thread::hardware_concurrency() > 2 ? 2 : 1;
    ISzAlloc alloc = {lzmaAlloc, lzmaFree};
    // The first 9 bytes of the output are kept free: 4 for the packed length, then 5 for the LZMA
    // properties. The stored length covers the data alone, while `packed` includes these 9.
    SizeT dataLength = out.size() - 9;
    SizeT propsSize = LZMA_PROPS_SIZE;
    int rc = LzmaEncode(out.data() + 9, &dataLength, body.data(), n, &props, out.data() + 4, &propsSize, 1,
                        nullptr, &alloc, &alloc);
    if (rc == SZ_OK && propsSize == LZMA_PROPS_SIZE && dataLength <= 0xFFFFFFFFu) {
      for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(dataLength >> (8 * i));
      packed = dataLength + 9;
      ok = packed < n;
    }
  }
  // So far the file has only been read, so on failure or no gain the plain body is still whole and
  // just the signature has to change.
  if (!ok) {
    MarkUncompressed();
    return;
  }
  // The packed body is shorter than the old one; cutting first keeps old bytes from trailing
  // behind it.
  file->SetLength(static_cast<uint64_t>(bodyPos));
  file->Seek(bodyPos, CFile::begin);
  file->Write(out.data(), packed);
}
