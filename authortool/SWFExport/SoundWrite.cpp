// Sound tags: event sounds (DefineSound) in every compression, and a
// timeline's stream (SoundStreamHead, SoundStreamBlock) uncompressed, as
// ADPCM, MP3 or Nellymoser.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "SoundCompressors/SoundCompressors.h"
#include "SWFExport/SRECORD.h"
#include "SWFExport/SwfTagCache.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "playerengine/AuthorSound.h"

namespace {

using namespace soundformat;

// Writes the sound tags of a movie. DefineSound opens a tag and picks a body writer by its
// setting: 1 to 5 ADPCM, 6 to 17 MP3, 18 and 19 Nellymoser, other values uncompressed. An MP3 or
// Nellymoser writer that returns false leaves nothing in the tag, so the uncompressed writer can
// take over. SampleReader hands the encoders decoded and converted pieces, and DecodeForMix uses
// it too. For a stream, SetSoundStream writes the head and creates the encoder; the block methods
// then share its state, such as streamSound for the samples per movie frame and mp3Stream for MP3
// frames waiting for a later block.
constexpr int kBitRates[12] = {8000, 16000, 20000, 24000, 32000, 48000, 56000, 64000, 80000, 112000, 128000, 160000};

bool IsMp3Setting(int setting) { return setting >= 6 && setting <= 17; }

// The shift between a rate and 44 kHz: rate index 3 gives 0, index 0 gives 3. A count shifted left
// by it becomes a 44 kHz count.
int RateShiftOf(uint16_t format) { return 3 - ((format & kRateMask) >> 2); }

// A sample count converted from one format's rate to another's.
uint32_t ConvertCount(uint32_t count, uint16_t from, uint16_t to) {
  // Goes through 44 kHz in 64 bits so that the shift cannot overflow: 1000 samples at 11 kHz
  // become 4000, then 2000 at 22 kHz. A result too big for 32 bits is held at the maximum.
  const uint64_t n44 = uint64_t{count} << RateShiftOf(from);
  return static_cast<uint32_t>(std::min<uint64_t>(n44 >> RateShiftOf(to), UINT32_MAX));
}

// The target of a conversion: `base` made mono when `requested` is mono and
// given the requested rate when that is lower.
uint16_t Narrowed(uint16_t base, int requested) {
  uint16_t target = base;
  if (!(requested & kStereo))
    target &= static_cast<uint16_t>(~kStereo);
  // A higher requested rate is ignored, so the target never has more samples than the base. The
  // sample size is left as the base has it.
  if ((requested & kRateMask) < (target & kRateMask))
    target = static_cast<uint16_t>((target & ~kRateMask) | (requested & kRateMask));
  return target;
}

// ADPCM bits for an MP3 bit rate: 2 to 5.
int BitsForRate(int setting, const CAuthorSound* sound) {
  // The bit rate is spread over the samples of all channels. Setting 9 is 24000, so for mono at
  // 11025 Hz this is 48000 / 11025 = 4 bits; 160000 at 44100 Hz stereo gives 3.
  const int bits = 2 * kBitRates[setting - 6] / (sound->NChannels() * sound->Rate());
  return std::clamp(bits, 2, 5);
}

// The samples of a sound, decoded when it is compressed, in pieces of at
// most `piece` samples converted to an uncompressed target format.
class SampleReader {
 public:
  SampleReader(const CAuthorSound* sound, uint16_t target, int piece)
      : sound(sound), target(static_cast<uint16_t>(target & ~kCompressionMask)), piece(piece) {
    // The low four bits hold rate, sample size and channels; the compression code above them is
    // dropped.
    source = static_cast<uint16_t>(sound->format & 0x0F);
    if (sound->Compressed()) {
      // Decoded samples are 16-bit whatever size the compressed sound declares, so the source
      // format says so too.
      source = static_cast<uint16_t>((sound->format & (kStereo | kRateMask)) | k16Bit);
      decoder = CreateAuthorDecompressor(sound->CompressFormat());
      ok = decoder && sound->Data() && decoder->Setup(sound, true);
    } else {
      ok = sound->Data() != nullptr;
    }
  }
  bool Ok() const { return ok; }
  uint16_t SourceFormat() const { return source; }
  // The next piece in the target format; false at the end.
  bool Next(std::vector<uint8_t>& out, int& samples) {
    if (!ok || position >= sound->nSamples)
      return false;
    // Full pieces should be multiples of 8 samples, as the callers' 512 and 1024 are: these
    // convert to any lower rate without a remainder. Then just the last piece rounds down, and the
    // pieces add up to the count that ConvertCount puts in the tag.
    const int n = static_cast<int>(std::min<uint32_t>(piece, sound->nSamples - position));
    const int fromBlock = BlockOf(source);
    const int toBlock = BlockOf(target);
    const int n44 = n << RateShiftOf(source);
    samples = n44 >> RateShiftOf(target);
    // The conversion works in place and is told the 44 kHz count, so the buffer has room for that
    // many samples in the wider of the two layouts, not just for the piece read.
    const size_t size = std::max<size_t>(size_t(n) * fromBlock, size_t(n44) * std::max(fromBlock, toBlock)) + 16;
    scratch.assign(size, 0);
    if (decoder) {
      decoder->Decompress(reinterpret_cast<int16_t*>(scratch.data()), n);
    } else {
      const uint64_t offset = uint64_t{position} * fromBlock;
      const uint64_t available = sound->SizeBytes() > offset ? sound->SizeBytes() - offset : 0;
      const size_t bytes = static_cast<size_t>(std::min<uint64_t>(available, uint64_t(n) * fromBlock));
      // Data shorter than nSamples promises is padded with silence. That is 128 for 8-bit samples;
      // for 16-bit ones the zeros from assign already serve.
      if (!Is16(source) && bytes < size_t(n) * fromBlock)
        std::fill(scratch.begin(), scratch.begin() + size_t(n) * fromBlock, uint8_t{128});
      std::memcpy(scratch.data(), sound->Data() + offset, bytes);
    }
    if (source != target)
      ConvertSound(source, target, scratch.data(), n44);
    // A short last piece can come out empty: 3 samples at 44 kHz are 0 at 5.5 kHz. Next still
    // returns true then, so callers must accept zero samples.
    out.assign(scratch.begin(), scratch.begin() + size_t(samples) * toBlock);
    position += static_cast<uint32_t>(n);
    return true;
  }
  // The share of source samples handed out, from 0 to 1. An empty sound counts as done, which
  // avoids a division by zero.
  double Done() const { return sound->nSamples ? double(position) / sound->nSamples : 1.0; }

  static bool Is16(uint16_t f) { return (f & k16Bit) != 0; }
  static int BlockOf(uint16_t f) { return ((f & kStereo) ? 2 : 1) * (Is16(f) ? 2 : 1); }

 private:
  const CAuthorSound* sound;
  uint16_t target;
  uint16_t source = 0;
  int piece;
  uint32_t position = 0;
  bool ok = false;
  std::unique_ptr<CAuthorDecompressor> decoder;
  std::vector<uint8_t> scratch;
};

// The layout the compressors take from a sound: its own when uncompressed,
// else 16-bit samples of its rate and channels.
CAuthorSound DecodedLayout(const CAuthorSound* sound) {
  // Carries just the format and the count, no sample data. For a compressed sound the format is
  // the one SampleReader decodes to, so a reader given it as target converts nothing.
  CAuthorSound layout;
  layout.format = sound->Compressed() ? static_cast<uint16_t>((sound->format & (kStereo | kRateMask)) | k16Bit)
                                      : static_cast<uint16_t>(sound->format & 0x0F);
  layout.nSamples = sound->nSamples;
  return layout;
}

int EventQuality(int mp3Value) {
  // Bits 1 and 2 of the value hold the choice. For 5 (binary 101) the choice is 2 and the quality
  // 9; choices 0 and 3 both give 0. Bit 0 is read separately by DefineMP3Sound.
  const int choice = (mp3Value >> 1) & 3;
  return choice == 2 ? 9 : choice == 1 ? 4 : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Event sounds

void ScriptRecorder::DefineSound(unsigned short id, CAuthorSound* sound, int format, int setting,
                                 signed char keepImportedMp3) {
  if (!sound)
    return;
  std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[4096]);
  if (!scratch)
    return;
  StartTag(14, 1);
  PutWord(id);
  // An imported MP3 is copied as it stands, without decoding and encoding it again. The word
  // before its frames, where an encoded sound has the encoder delay, is 0.
  if (sound->CompressFormat() == kMP3 && keepImportedMp3 && IsMp3Setting(setting)) {
    PutByte(static_cast<unsigned char>(sound->format & 0xFF));
    PutDWord(sound->nSamples);
    PutWord(0);
    if (sound->Data())
      PutData(sound->Data(), static_cast<int>(std::min<uint64_t>(sound->dataLen, INT32_MAX)));
  } else if (setting >= 1 && setting <= 5) {
    DefineADPCMSound(sound, format, setting);
  } else if (IsMp3Setting(setting)) {
    // Version 3 and below, and sounds at 5512 Hz, get ADPCM instead of MP3. For MP3 settings the
    // format argument carries the MP3 value and not a playback format, so both fallbacks pass the
    // sound's own format.
    if (version <= 3 || sound->Rate() == 5512) {
      DefineADPCMSound(sound, sound->format, BitsForRate(setting, sound));
    } else if (!DefineMP3Sound(sound, format, setting)) {
      DefineRawSound(sound, sound->format);
    }
  } else if (setting == 18 || setting == 19) {
    if (!DefineNellyMoserSound(sound, format, setting))
      DefineRawSound(sound, sound->format);
  } else {
    DefineRawSound(sound, format);
  }
  FinishTag();
}

void ScriptRecorder::DefineRawSound(CAuthorSound* sound, int format) {
  const uint16_t own = static_cast<uint16_t>(sound->format & 0x0F);
  const uint16_t target = Narrowed(own, format);
  // From version 4 on, 16-bit samples are marked with compression code 3, uncompressed
  // little-endian. A format of 0x0F thus becomes 0x3F, while 8-bit samples keep code 0.
  const bool littleEndian = version >= 4 && (target & k16Bit);
  PutByte(static_cast<unsigned char>(target | (littleEndian ? 0x30 : 0)));
  PutDWord(ConvertCount(sound->nSamples, own, target));
  // With nothing to decode or convert the samples go out in one call; the reader would give the
  // same bytes piece by piece.
  if (!sound->Compressed() && target == own) {
    if (sound->Data())
      PutData(sound->Data(), static_cast<int>(std::min<uint64_t>(sound->SizeBytes(), INT32_MAX)));
    return;
  }
  SampleReader reader(sound, target, 1024);
  std::vector<uint8_t> piece;
  int samples = 0;
  while (reader.Next(piece, samples))
    PutData(piece.data(), static_cast<int>(piece.size()));
}

bool ScriptRecorder::DefineADPCMSound(CAuthorSound* sound, int format, int bits) {
  // ADPCM is made from 16-bit samples, so the base is 16-bit even for an 8-bit sound and the
  // reader widens the samples on the way.
  const uint16_t base = static_cast<uint16_t>((sound->format & (kStereo | kRateMask)) | k16Bit);
  const uint16_t target = Narrowed(base, format);
  PutByte(static_cast<unsigned char>(target | 0x10));
  PutDWord(ConvertCount(sound->nSamples, static_cast<uint16_t>(sound->format & 0x0F), target));
  CAuthorSound layout;
  layout.format = target;
  // One compressor runs over all pieces, so its state carries across their borders. Its output is
  // taken after Flush, which brings out what it still holds.
  CSoundComp compressor(&layout, bits);
  SampleReader reader(sound, target, 1024);
  std::vector<uint8_t> piece;
  int samples = 0;
  while (reader.Next(piece, samples))
    compressor.Compress(piece.data(), samples);
  compressor.Flush();
  const std::vector<uint8_t>& out = compressor.Output();
  PutData(out.data(), static_cast<int>(out.size()));
  return true;
}

bool ScriptRecorder::DefineMP3Sound(CAuthorSound* sound, int mp3Value, int setting) {
  const CAuthorSound layout = DecodedLayout(sound);
  CAuthorSound chosen;
  // The constructor fills chosen with the format the encoder settled on. A format of 0 means it
  // has none for this sound, and the caller falls back while the tag body is still empty.
  CMp3Comp compressor(&chosen, &layout, setting - 6, EventQuality(mp3Value), !(mp3Value & 1));
  if (chosen.format == 0)
    return false;
  const unsigned char formatByte = static_cast<unsigned char>((chosen.format & 0x0F) | 0x20);
  const uint32_t count = ConvertCount(sound->nSamples, static_cast<uint16_t>(sound->format & 0x0F),
                                      static_cast<uint16_t>(chosen.format & 0x0F));
  // The same samples encoded alike by an earlier publish of this run: their
  // bytes (the delay word and the MP3 frames) are copied after the header;
  // when they cannot be read back, the header goes too and they are encoded.
  SwfTagCache* cache = SwfTagCache::Get();
  if (cache) {
    if (SwfTagCache::EntryPtr entry = cache->FindEventSound(sound, formatByte, count, mp3Value, setting)) {
      const int start = GetPos();
      PutByte(formatByte);
      PutDWord(count);
      if (entry->WriteTagDataToRecorder(this, cache, 0))
        return true;
      CutBack(start);
      cache->Discard(entry);
    }
  }
  // Encode first: a failure then falls back to uncompressed with nothing
  // of the MP3 body written. The bytes go to the cache as they are made
  // (the delay word, then the frames); a failed or cancelled encoding
  // cancels its entry.
  const unsigned short delay = static_cast<unsigned short>(compressor.EncoderDelay());
  compressor.AttachSwfTagCache(cache, sound, formatByte, count, mp3Value, setting);
  // Low byte first, the order PutWord gives the delay in the tag. A replayed entry therefore
  // matches a fresh encoding byte for byte: a delay of 1105 (0x0451) is stored as 0x51, 0x04.
  const unsigned char delayBytes[2] = {static_cast<unsigned char>(delay & 0xFF),
                                       static_cast<unsigned char>(delay >> 8)};
  compressor.AddToSwfTagCache(delayBytes, 2);
  SampleReader reader(sound, layout.format, 512);
  std::vector<uint8_t> piece;
  int samples = 0;
  bool encoded = reader.Ok();
  // Progress is reported before each piece, and a true answer from the callback cancels by
  // exception. Reaching the end of the sound leaves encoded true; a failed Compress ends the loop
  // with it false.
  while (encoded) {
    if (soundProgress && soundProgress(soundProgressContext, reader.Done()))
      AfxThrowUserCanceledException();
    if (!reader.Next(piece, samples))
      break;
    encoded = compressor.Compress(piece.data(), samples);
  }
  encoded = encoded && compressor.Flush();
  compressor.DetachSwfTagCache(!encoded);
  if (!encoded)
    return false;
  PutByte(formatByte);
  PutDWord(count);
  PutWord(delay);
  const std::vector<uint8_t>& out = compressor.Output();
  PutData(out.data(), static_cast<int>(out.size()));
  return true;
}

bool ScriptRecorder::DefineNellyMoserSound(CAuthorSound* sound, int format, int setting) {
  // The target is 16-bit mono, as the stereo bit is left out. Its rate comes straight from the
  // requested format without Narrowed, so it can also be higher than the sound's own.
  const uint16_t target = static_cast<uint16_t>((format & kRateMask) | k16Bit);
  const uint16_t codec = setting == 19 ? kNellymoser8k : kNellymoser;
  CAuthorSound layout;
  layout.format = static_cast<uint16_t>(target | codec);
  CNellyMoserComp compressor(&layout);
  SampleReader reader(sound, target, 1024);
  std::vector<uint8_t> piece;
  int samples = 0;
  bool encoded = reader.Ok();
  while (encoded && reader.Next(piece, samples))
    encoded = compressor.Compress(piece.data(), samples);
  encoded = encoded && compressor.Flush();
  // Nothing has been written yet, so the caller can still put an uncompressed body in the tag.
  if (!encoded)
    return false;
  PutByte(static_cast<unsigned char>(codec | target));
  PutDWord(ConvertCount(sound->nSamples, static_cast<uint16_t>(sound->format & 0x0F), target));
  const std::vector<uint8_t>& out = compressor.Output();
  PutData(out.data(), static_cast<int>(out.size()));
  return true;
}

// ---------------------------------------------------------------------------
// Stream head

int ScriptRecorder::SamplesPerFrame(int rate) const {
  if (frameRate <= 0)
    return rate;
  // frameRate is 16.16 fixed point. At 24 frames a second it is 1572864, and 44100 Hz gives 1837
  // samples, the half sample being cut. The product needs 64 bits, since 44100 << 16 is already
  // beyond a signed int.
  return static_cast<int>((int64_t{rate} << 16) / frameRate);
}

void ScriptRecorder::ReleaseStream() {
  delete mp3Comp;
  mp3Comp = nullptr;
  delete nellyComp;
  nellyComp = nullptr;
  delete framedQueue;
  framedQueue = nullptr;
  delete streamSound;
  streamSound = nullptr;
  delete mixSound;
  mixSound = nullptr;
  // This is an offset into the encoder's output, so it has to go back to 0 together with the
  // encoder.
  streamOutputUsed = 0;
}

void ScriptRecorder::SetSoundStream(int playbackFormat, CAuthorSound* streamFormat, int setting, int mp3Value) {
  // Tag 45 (SoundStreamHead2) announces uncompressed streams, tag 18 (SoundStreamHead) compressed
  // ones.
  StartTag(setting != 0 ? 18 : 45, 0);
  PutByte(static_cast<unsigned char>(playbackFormat));
  if (!streamFormat) {
    PutByte(0);
    PutWord(0);
    FinishTag();
    return;
  }
  ReleaseStream();
  // From here on the setting is the number of ADPCM bits, 2 to 5. The tag code already written
  // still holds, as both settings are nonzero. At 5512 Hz setting 17 is exempt and stays MP3.
  if (IsMp3Setting(setting) && (version <= 3 || (streamFormat->Rate() == 5512 && setting <= 16)))
    setting = BitsForRate(setting, streamFormat);
  const int perFrame = SamplesPerFrame(streamFormat->Rate());
  streamSound = new CAuthorSound(*streamFormat);
  // In the stream's own sound, nSamples is the length of one movie frame. The block methods take
  // each sample buffer they are given to be that long.
  streamSound->nSamples = static_cast<uint32_t>(std::max(perFrame, 0));
  mixSound = new CAuthorSound(*streamSound);
  streamSetting = setting;
  streamStartFrame = -1;
  const uint16_t format = static_cast<uint16_t>(streamFormat->format & 0x0F);
  if (setting == 18 || setting == 19) {
    CAuthorSound layout;
    layout.format = static_cast<uint16_t>((format & kRateMask) | k16Bit | (setting == 19 ? kNellymoser8k : kNellymoser));
    nellyComp = new CNellyMoserComp(&layout);
    // The codec code and the 16-bit flag, plus the rate: format has four bits here, of which 0xBC
    // lets just the rate through. The head thus says mono, as does the layout given to the
    // encoder.
    PutByte(static_cast<unsigned char>((setting == 19 ? 0x52 : 0x62) | (format & 0xBC)));
    PutWord(static_cast<unsigned short>(perFrame));
  } else if (!IsMp3Setting(setting)) {
    // For a format of 0x0F the byte is 0x1F as ADPCM, which is 16-bit in all cases, and 0x3F
    // uncompressed from version 4 on.
    unsigned char byte = static_cast<unsigned char>(format);
    if (setting >= 1)
      byte = static_cast<unsigned char>(format | 0x12);
    else if (version >= 4 && (format & k16Bit))
      byte = static_cast<unsigned char>(format | 0x30);
    PutByte(byte);
    PutWord(static_cast<unsigned short>(perFrame));
  } else {
    CAuthorSound chosen;
    const int quality = ((mp3Value >> 1) & 3) == 1 || ((mp3Value >> 1) & 3) == 2 ? mp3Value : 0;
    mp3Comp = new CMp3Comp(&chosen, mixSound, setting - 6, quality, !(format & kStereo));
    streamLatency = mp3Comp->EncoderDelay();
    // The stream plays at the rate the encoder chose; the mixer feeds it at
    // the mix rate.
    const uint16_t played = chosen.format ? static_cast<uint16_t>(chosen.format & 0x0F) : format;
    const int rate = RateOfIndex((played & kRateMask) >> 2);
    const int playedPerFrame = SamplesPerFrame(rate);
    PutByte(static_cast<unsigned char>(played | 0x22));
    PutWord(static_cast<unsigned short>(playedPerFrame));
    PutWord(static_cast<unsigned short>(streamLatency));
    mp3FrameSamples = playedPerFrame;
    mp3Stream = Mp3StreamRecorder();
    mp3Stream.recorder = this;
    mp3Stream.accepting = true;
    mp3Stream.targetSamples = streamLatency;
    // An MP3 frame holds 1152 samples per channel at 44100 Hz (MPEG-1 layer III) and 576 at the
    // lower rates used here.
    mp3Stream.frameSamples = rate == 44100 ? 1152 : 576;
    // A block covers a whole number of movie frames and at least one MP3 frame. At 44100 Hz and 60
    // frames a second a movie frame has 735 samples, so a block takes (1152 / 735 + 1) * 735 =
    // 1470. The lower bound of 1 prevents a division by zero.
    int block = std::max(playedPerFrame, 1);
    if (block < mp3Stream.frameSamples)
      block = (mp3Stream.frameSamples / block + 1) * block;
    mp3Stream.samplesPerBlock = block;
    // Half a second counted in MP3 frames and rounded up: 22050 samples at 1152 each make 20.
    // WriteMp3EndBlock compares the run of silent blocks with it.
    mp3Stream.silentLimit = (rate / 2 + mp3Stream.frameSamples - 1) / mp3Stream.frameSamples;
    firstBlock = true;
    silentBlocks = 0;
  }
  FinishTag();
}

// ---------------------------------------------------------------------------
// Uncompressed and ADPCM blocks

void ScriptRecorder::WriteSoundBlock(void* samples) {
  if (!streamSound || !samples)
    return;
  const int frames = static_cast<int>(streamSound->nSamples);
  StartTag(19, 1);
  if (streamSetting >= 1 && streamSetting <= 5) {
    // Each block gets a compressor of its own, so no ADPCM state passes from one block to the
    // next.
    CSoundComp compressor(streamSound, streamSetting);
    compressor.Compress(samples, frames);
    compressor.Flush();
    PutData(compressor.Output().data(), static_cast<int>(compressor.Output().size()));
  } else {
    PutData(samples, frames * streamSound->BytesPerBlock());
  }
  FinishTag();
}

// ---------------------------------------------------------------------------
// MP3 blocks

void ScriptRecorder::AdvanceMp3Target() {
  mp3Stream.targetSamples += mp3Stream.samplesPerBlock;
  firstBlock = false;
}

bool ScriptRecorder::QueryMp3NeedsData() {
  if (streamStartFrame == -1 || !streamSound)
    return true;
  // The played samples due by this movie frame, with the encoder latency. While they are below the
  // target, the last block still covers the frame and no new one is needed. Otherwise the target
  // moves on by a block, so a call changes state and should be made once per movie frame.
  const int64_t fed = int64_t{mp3FrameSamples} * (frameCount - streamStartFrame) + streamLatency;
  if (fed < mp3Stream.targetSamples)
    return false;
  AdvanceMp3Target();
  return mp3Stream.writtenSamples < mp3Stream.targetSamples;
}

void ScriptRecorder::WriteMp3StartBlock(bool silent) {
  const bool atStart = frameCount == streamStartFrame;
  if (atStart)
    AdvanceMp3Target();
  silentBlocks = silent ? silentBlocks + 1 : 0;
  // Taken before the tag header, so that WriteMp3EndBlock can cut off the whole tag.
  // blockFieldsPos below marks the two words that are filled in when the block ends.
  blockStartPos = GetPos();
  StartTag(19, 1);
  mp3Stream.accepting = true;
  blockFieldsPos = GetPos();
  blockStartSamples = mp3Stream.writtenSamples;
  PutWord(0);
  // How far the frames written so far lie short of this block's start. With a latency of 1105,
  // blocks of 1470 and 2304 samples written, the second block's target is 4045 and the value 4045
  // - 1470 - 2304 = 271.
  seekSamples = atStart ? streamLatency
                        : static_cast<int>(mp3Stream.targetSamples - mp3Stream.samplesPerBlock -
                                           mp3Stream.writtenSamples);
  PutWord(static_cast<unsigned short>(seekSamples));
}

void ScriptRecorder::FeedMp3Output() {
  const std::vector<uint8_t>& out = mp3Comp->Output();
  // The encoder's output keeps growing, so just the bytes past streamOutputUsed are new.
  if (out.size() > streamOutputUsed) {
    mp3Stream.PutData(out.data() + streamOutputUsed, static_cast<int>(out.size() - streamOutputUsed), false);
    streamOutputUsed = out.size();
  }
}

bool ScriptRecorder::WriteMp3SoundBlock(void* samples) {
  if (!mp3Comp || !streamSound)
    return false;
  // Frames held back when the last block filled up go first, ahead of the new samples, which keeps
  // the stream in order.
  mp3Stream.Replay();
  const int frames = static_cast<int>(streamSound->nSamples);
  if (samples) {
    mp3Comp->Compress(samples, frames);
    silentBlocks = 0;
  } else {
    // A null buffer stands for one movie frame of silence. It is still encoded, in small pieces,
    // so that the encoder keeps time with the movie: 735 mono samples go in as 512 and 223.
    const int piece = streamSound->Stereo() ? 256 : 512;
    std::vector<uint8_t> silence(size_t(piece) * streamSound->BytesPerBlock(), streamSound->Is16Bit() ? 0 : 128);
    for (int done = 0; done < frames; done += piece)
      mp3Comp->Compress(silence.data(), std::min(piece, frames - done));
  }
  FeedMp3Output();
  // True asks the caller for the samples of another movie frame for this same block.
  return mp3Stream.accepting;
}

void ScriptRecorder::WriteMp3EndBlock() {
  if (silentBlocks > mp3Stream.silentLimit) {
    // A long silence writes no blocks: the block is cut off the file.
    Truncate(blockStartPos);
    return;
  }
  const int end = GetPos();
  SetPos(blockFieldsPos);
  // At exactly the limit the block is written with a count of 0 and a negative seek. With 735
  // samples per movie frame and a seek of 271 that is -1006, stored as 64530. Shorter silences get
  // the normal fields.
  if (silentBlocks == mp3Stream.silentLimit) {
    PutWord(0);
    PutWord(static_cast<unsigned short>(-(mp3FrameSamples + seekSamples)));
  } else {
    PutWord(static_cast<unsigned short>(mp3Stream.writtenSamples - blockStartSamples));
    PutWord(static_cast<unsigned short>(seekSamples));
  }
  // The position must be back at the end of the block before FinishTag closes the tag.
  SetPos(end);
  FinishTag();
}

void ScriptRecorder::WriteMp3EmptyBlock() {
  StartTag(19, 1);
  PutWord(0);
  PutWord(0);
  FinishTag();
}

void Mp3StreamRecorder::PutData(const void* data, int length, bool replay) {
  if (!data || length <= 0)
    return;
  if (!replay)
    receivedBytes += static_cast<uint64_t>(length);
  const auto* bytes = static_cast<const uint8_t*>(data);
  pending.insert(pending.end(), bytes, bytes + length);
  Drain();
}

void Mp3StreamRecorder::Replay() { Drain(); }

void Mp3StreamRecorder::Drain() {
  size_t used = 0;
  // Four bytes are the length of an MPEG frame header; fewer wait for the next call.
  while (accepting && recorder && pending.size() - used >= 4) {
    CMpegHeader header;
    int length = 0;
    if (header.Parse(pending.data() + used, pending.size() - used))
      length = header.FrameLength();
    if (length <= 0) {
      // Not a frame header: the bytes go into the block as they are.
      recorder->PutData(pending.data() + used, static_cast<int>(pending.size() - used));
      used = pending.size();
      break;
    }
    // A frame that is not complete yet stays pending, so a block receives it whole.
    if (pending.size() - used < static_cast<size_t>(length))
      break;
    recorder->PutData(pending.data() + used, length);
    used += static_cast<size_t>(length);
    writtenSamples += frameSamples;
    // Stops when one more frame would reach the target. With a target of 2575, after one frame
    // 1152 + 1152 = 2304 is below it and another is taken; after two, 3456 is not. The test
    // follows the write, so an open block can take a frame even when it is already near its
    // target.
    if (writtenSamples + frameSamples >= targetSamples)
      accepting = false;
  }
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
}

// ---------------------------------------------------------------------------
// Framed (Nellymoser) blocks

void AudioFrameRecorder::Append(const void* data, int length) {
  Chunk chunk;
  chunk.id = nextId++;
  // Start is a byte offset within the whole stream and continues where the last chunk ended.
  // GetData relies on chunks following each other without gaps.
  chunk.start = chunks.empty() ? 0 : chunks.back().start + static_cast<int64_t>(chunks.back().bytes.size());
  const auto* bytes = static_cast<const uint8_t*>(data);
  // No data means silence: a chunk of zero bytes of the same length keeps the timing.
  if (bytes)
    chunk.bytes.assign(bytes, bytes + std::max(length, 0));
  else
    chunk.bytes.assign(static_cast<size_t>(std::max(length, 0)), 0);
  chunks.push_back(std::move(chunk));
}

const AudioFrameRecorder::Chunk* AudioFrameRecorder::Current() const {
  for (const Chunk& chunk : chunks)
    if (chunk.id == currentId)
      return &chunk;
  return nullptr;
}

bool AudioFrameRecorder::GetData(char** frame, int* length) {
  const Chunk* current = Current();
  if (!current)
    return false;
  const int64_t currentEnd = current->start + static_cast<int64_t>(current->bytes.size());
  // Reading stops once it has run past the end of the current movie frame by more than kLookAhead,
  // even if later chunks could fill another frame.
  if (currentEnd + kLookAhead < readPosition)
    return false;
  const int64_t end = chunks.back().start + static_cast<int64_t>(chunks.back().bytes.size());
  if (end - readPosition < kFrameSize)
    return false;
  int copied = 0;
  for (const Chunk& chunk : chunks) {
    const int64_t chunkEnd = chunk.start + static_cast<int64_t>(chunk.bytes.size());
    if (chunkEnd <= readPosition || copied == kFrameSize)
      continue;
    // A frame may span chunks. If kFrameSize were 512, with chunks of 700 bytes and reading at
    // 512, the first chunk would give its last 188 bytes and the second its first 324.
    const int64_t from = readPosition + copied - chunk.start;
    const int take = static_cast<int>(std::min<int64_t>(kFrameSize - copied, chunkEnd - (readPosition + copied)));
    std::memcpy(output + copied, chunk.bytes.data() + from, static_cast<size_t>(take));
    copied += take;
  }
  readPosition += kFrameSize;
  *frame = output;
  *length = kFrameSize;
  return true;
}

// Steps to the next movie frame's chunk on each call after the first, so it belongs once to each
// frame. The answer is false when earlier blocks have already read far enough past that chunk.
bool ScriptRecorder::QueryFramedNeedsData() {
  if (!framedQueue)
    framedQueue = new AudioFrameRecorder();
  else
    ++framedQueue->currentId;
  const AudioFrameRecorder::Chunk* current = framedQueue->Current();
  return !current || current->start + static_cast<int64_t>(current->bytes.size()) + AudioFrameRecorder::kLookAhead >=
                         framedQueue->readPosition;
}

void ScriptRecorder::WriteFramedStartSoundBlock() {
  StartTag(19, 1);
  // Marks the encoder's output so far as used, so the block receives what is encoded from here on.
  streamOutputUsed = nellyComp ? nellyComp->Output().size() : 0;
}

bool ScriptRecorder::WriteFramedSoundBlock(void* samples, bool) {
  if (!streamSound || !nellyComp || !framedQueue) {
    FinishTag();
    return false;
  }
  const int bytesPerSample = streamSound->BytesPerBlock();
  framedQueue->Append(samples, static_cast<int>(streamSound->nSamples) * bytesPerSample);
  char* frame = nullptr;
  int length = 0;
  while (framedQueue->GetData(&frame, &length))
    nellyComp->Compress(frame, length / bytesPerSample);
  const std::vector<uint8_t>& out = nellyComp->Output();
  if (out.size() > streamOutputUsed)
    PutData(out.data() + streamOutputUsed, static_cast<int>(out.size() - streamOutputUsed));
  streamOutputUsed = out.size();
  const AudioFrameRecorder::Chunk* current = framedQueue->Current();
  // The same test as in QueryFramedNeedsData, reversed: once reading is far enough past the
  // current movie frame, the block is complete and its tag is closed. True leaves the tag open for
  // the samples of a further frame.
  if (current &&
      current->start + static_cast<int64_t>(current->bytes.size()) + AudioFrameRecorder::kLookAhead <
          framedQueue->readPosition) {
    FinishTag();
    return false;
  }
  return true;
}

void ScriptRecorder::WriteFramedEmptyBlock() {
  StartTag(19, 1);
  FinishTag();
}

void Recorder::Truncate(int position) {
  // Bytes still buffered must reach the file before it is cut, or they would be written after the
  // cut.
  Flush();
  if (file) {
    file->SetLength(static_cast<uint64_t>(std::max(position, 0)));
    file->Seek(position, CFile::begin);
  } else {
    countedBytes = position;
  }
  // The tag that was open has gone with the cut bytes, so its state is cleared and no FinishTag
  // may follow for it.
  tagCode = 0;
  tagStart = 0;
  tagLong = false;
}

namespace moviebuild {

// The samples of a sound from one 44 kHz point to another, decoded and
// converted to an uncompressed 16-bit mix format.
std::vector<int16_t> DecodeForMix(const CAuthorSound& sound, uint16_t mixFormat, int inPoint44, int outPoint44) {
  std::vector<int16_t> all;
  if (!sound.Loaded() || sound.nSamples == 0)
    return all;
  SampleReader reader(&sound, static_cast<uint16_t>(mixFormat & 0x0F), 1024);
  std::vector<uint8_t> piece;
  int samples = 0;
  while (reader.Next(piece, samples)) {
    const size_t start = all.size();
    all.resize(start + piece.size() / 2);
    std::memcpy(all.data() + start, piece.data(), (piece.size() / 2) * 2);
  }
  const int channels = (mixFormat & kStereo) ? 2 : 1;
  const int shift = RateShiftOf(mixFormat);
  const size_t frames = all.size() / static_cast<size_t>(channels);
  // The 44 kHz points are brought to the mix rate: 44100 becomes frame 22050 at 22 kHz. Points
  // outside the sound are clamped, and an out point before the in point gives an empty result.
  const size_t first = std::min<size_t>(static_cast<size_t>(std::max(inPoint44, 0)) >> shift, frames);
  const size_t end = std::clamp<size_t>(static_cast<size_t>(std::max(outPoint44, 0)) >> shift, first, frames);
  return std::vector<int16_t>(all.begin() + static_cast<std::ptrdiff_t>(first * channels),
                              all.begin() + static_cast<std::ptrdiff_t>(end * channels));
}

}  // namespace moviebuild
