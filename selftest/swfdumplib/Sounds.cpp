// Sounds: DefineSound, DefineButtonSound, the sound stream tags, and the two
// decoders the dumper carries (MP3 frame headers and SWF ADPCM).
#include "selftest/swfdumplib/CInputScript.h"

#include "selftest/swfdumplib/SwfDump.h"

#include <algorithm>

namespace swfdumplib {

namespace {

// MPEG audio version by the two version bits: 11 MPEG-1, 10 MPEG-2, 00 MPEG-2.5, 01 reserved.
const int vertab[4] = {2, 3, 1, 0};
// Rates for MPEG-1; the decoder shifts them right by the version index, so 44100 becomes 22050 for
// MPEG-2 and 11025 for MPEG-2.5. The final 0 marks the reserved index and makes the header
// invalid.
const int freqtab[4] = {44100, 48000, 32000, 0};
// Bit rates in kbit/s: Layers I, II, III of MPEG-1, then of MPEG-2.
const int ratetab[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
const char* const kMpegVersionNames[3] = {"1", "2", "2.5"};

// Step sizes for ADPCM, addressed by a running index that AdpcmDecompress clamps to 0..88, the
// bounds of this table.
const int stepsizeTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Index adjustments, one table per code width from 2 to 5 bits, addressed by the code without its
// sign bit. Small magnitudes lower the step index and large ones raise it, so the step follows the
// loudness of the signal.
const int indexTable2[2] = {-1, 2};
const int indexTable3[4] = {-1, -1, 2, 4};
const int indexTable4[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
const int indexTable5[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
const int* const indexTables[4] = {indexTable2, indexTable3, indexTable4, indexTable5};

// The two-bit rate field reaches entries 0 to 3; entry 4 is picked separately for format 14 with
// rate 0.
const char* const kSoundRateNames[5] = {"5.5", "11", "22", "44", "8"};

const char* StreamFormatName(int format)
{
    switch (format) {
    case 0: return "raw";
    case 1: return "ADPCM";
    case 2: return "MP3";
    case 3: return "raw Intel";
    case 4: return "Nelly16";
    case 5: return "Nelly8";
    case 6: return "Nelly";
    default: return "invalid format";
    }
}

// Differs from StreamFormatName in the wording for format 0; other numbers end up with the same
// names. Callers turn format 14 into 2 beforehand, otherwise it would print as invalid.
const char* SoundFormatName(int format)
{
    switch (format) {
    case 0: return "uncompressed";
    case 1: return "ADPCM";
    case 2: return "MP3";
    default: return StreamFormatName(format);
    }
}

} // namespace

void CInputScript::ParseDefineSound(char* indent)
{
    dumpxmlstr(output, "<tagDefineSound id=\"%u\">\n", unsigned(ReadU16()));
    // The four bit fields add up to 4+2+1+1 = 8 bits, one whole byte, so the sample count after
    // them starts on a byte boundary.
    const int format = static_cast<int>(ReadBits(4));
    const int rate = static_cast<int>(ReadBits(2));
    const int size = static_cast<int>(ReadBits(1));
    const int type = static_cast<int>(ReadBits(1));
    const uint32_t samples = ReadU32();
    if (optSoundData) {
        const int index = format == 14 ? 2 : format;
        const char* rateName = (format == 14 && rate == 0) ? kSoundRateNames[4] : kSoundRateNames[rate];
        dumpstr(output, "%s %skHz %s-bit %s NumberOfSamples:%d (0x%08x)\n", SoundFormatName(index), rateName,
                size ? "16" : "8", type ? "stereo" : "mono", static_cast<int>(samples), samples);
        if (index == 2) {
            // The delay is read inside the argument list. Arguments are evaluated even when
            // dumpstr prints nothing, so the read position moves on under the brief option too.
            dumpstr(output, "%s  MP3: delay:%d\n", indent, int(ReadU16()));
            DecodeMp3Headers(indent, static_cast<int32_t>(samples));
        } else if (index == 1) {
            // The counter is a member and keeps its value between sounds. It must be 0 here so
            // that the first sample is taken as a packet start with its initial value and step
            // index.
            adpcmSampleCounter = 0;
            AdpcmDecompress(samples, type, size, nullptr);
        } else if (index == 0) {
            dumpstr(output, "%s  uncompressed samples\n", indent);
        }
    }
    dumpxmlstr(output, "</tagDefineSound>\n");
}

// Walks the frames by computing each frame's length from its header and jumping to the next. The
// count is just a gate: zero or a negative value skips the walk, while a positive one does not
// limit the number of frames. The walk ends at a bad header or when the next frame would start at
// or beyond tagEnd.
void CInputScript::DecodeMp3Headers(char* indent, int64_t count)
{
    if (count > 0) {
        for (int frame = 0;; ++frame) {
            const unsigned b0 = ReadU8();
            const unsigned b1 = ReadU8();
            const unsigned b2 = ReadU8();
            const unsigned b3 = ReadU8();
            const int ver = vertab[(b1 >> 3) & 3];
            // Requires eleven set sync bits, the layer bits 01 for Layer III and a version that is
            // not reserved. The version has to be rejected here because it later indexes
            // kMpegVersionNames, which has three entries.
            bool valid = b0 == 0xff && b1 >= 0xe0 && ((b1 >> 1) & 3) == 1 && ver != 3;
            int frequency = 0, bitRate = 0;
            if (valid) {
                frequency = freqtab[(b2 >> 2) & 3] >> ver;
                // MPEG-2 and MPEG-2.5 share the second half of the table, and row 2 is Layer III.
                // Bit rate indexes 0 and 15 yield 0 and are refused below, as is a zero frequency,
                // which would otherwise be a divisor.
                bitRate = ratetab[ver == 0 ? 0 : 1][2][b2 >> 4] * 1000;
                valid = frequency != 0 && bitRate != 0;
            }
            if (!valid) {
                dumpstr(output, "\t\tBAD MP3 FRAME HEADER\n");
                break;
            }
            const int padding = (b2 >> 1) & 1;
            // Channel mode 3 is single channel; the other three modes all count as two channels.
            const bool mono = (b3 >> 6) == 3;
            // Bytes left in the frame after the 4 header bytes already read. For MPEG-1 at 128000
            // bps and 44100 Hz without padding, 144 * 128000 / 44100 gives 417, less 4 is 413. The
            // tables allow no result below 20, so the walk always advances.
            const int encoded = (ver == 0 ? 144 * bitRate / frequency : 72 * bitRate / frequency) + padding - 4;
            const int decoded = (ver == 0 ? 1152 : 576) * (mono ? 1 : 2);
            dumpstr(output, "%s  Frame%d: MPEG%s Layer%d %dHz %s %dbps size:Encoded:%d Decoded:%d\n", indent, frame,
                    kMpegVersionNames[ver], 3, frequency, mono ? "mono" : "stereo", bitRate, encoded, decoded);
            if (optSoundData) {
                dumpstr(output, "  Raw data:  ");
                // Peeks at up to 16 bytes after the header without moving the position, which the
                // jump below relies on. Places beyond the end of the data print as 00.
                for (int k = 0; k < std::min(encoded, 16); ++k)
                    dumpstr(output, "%02x ", position + k < data.size() ? data[position + k] : 0u);
                dumpstr(output, "\n");
            }
            const uint64_t next = position + static_cast<uint64_t>(encoded);
            // When the last frame reaches the tag end, the position stays just behind its header
            // and is not moved to the end of the frame.
            if (next >= tagEnd) break;
            position = next;
        }
    }
    dumpstr(output, "\n");
}

// Decodes count samples per channel, starting from the two-bit code size. A null out decodes for
// the printout alone; otherwise out needs room for count values, or twice that in stereo,
// interleaved by channel. Callers reset adpcmSampleCounter first, since it decides where packets
// begin.
void CInputScript::AdpcmDecompress(int64_t count, bool stereo, bool sixteenBit, int16_t* out)
{
    const int codeSizeIndex = static_cast<int>(ReadBits(2));
    const int bits = codeSizeIndex + 2;
    dumpstr(output, "%d-bit ADPCM %d-bit %s ", bits, sixteenBit ? 16 : 8, stereo ? "stereo" : "mono");
    if (!optSoundData) dumpstr(output, "\n");
    // The top bit of a code is its sign and the rest its magnitude: for 4-bit codes the sign is 8
    // and the magnitude runs from 0 to 7.
    const uint32_t signBit = 1u << (bits - 1);
    const int* table = indexTables[codeSizeIndex];
    const bool print = optSoundData && !stereo;
    const int channels = stereo ? 2 : 1;
    int value[2] = {0, 0};
    int index[2] = {0, 0};
    // Cleared before the loop because a flag left over from earlier reading would end the decoding
    // before its first sample.
    bitsPastEnd = false;
    for (int64_t i = 0; i < count; ++i) {
        // A sound cut short by the end of the data ends there.
        if (bitsPastEnd) break;
        const uint32_t counter = adpcmSampleCounter;
        // Each packet covers 4096 samples. Its first sample is stored uncompressed together with a
        // 6-bit step index, and counts as a sample itself, so 4095 coded ones follow.
        if (counter % 4096 == 0) {
            for (int ch = 0; ch < channels; ++ch) {
                if (sixteenBit) {
                    value[ch] = static_cast<int16_t>(ReadBits(16));
                } else {
                    value[ch] = static_cast<int>(ReadBits(8));
                }
                index[ch] = static_cast<int>(ReadBits(6));
                if (out) *out++ = static_cast<int16_t>(value[ch]);
            }
            if (print) dumpstr(output, "initial sample:%d index:%d\n", value[0], index[0]);
        } else {
            uint32_t code = 0;
            for (int ch = 0; ch < channels; ++ch) {
                code = ReadBits(bits);
                int step = stepsizeTable[index[ch]];
                int diff = 0;
                // Each magnitude bit adds the step halved once more than the bit above it. Code 5
                // of 4 bits at index 8 (step 16) adds 16, skips 8 and adds 4; the remaining step
                // of 2 is added after the loop, giving 22. Because of that last addition a zero
                // magnitude can still move the value.
                for (int b = bits - 2; b >= 0; --b) {
                    if (code & (1u << b)) diff += step;
                    step >>= 1;
                }
                diff += step;
                value[ch] = (code & signBit) ? value[ch] - diff : value[ch] + diff;
                if (!stereo && !sixteenBit)
                    value[ch] = std::clamp(value[ch], 0, 255);
                else
                    value[ch] = std::clamp(value[ch], -32768, 32767);
                // The index changes after the step was used, so it affects the next code of this
                // channel. In the example above, magnitude 5 adds 4 and moves index 8 to 12, where
                // the step is 23.
                index[ch] = std::clamp(index[ch] + table[code & ~signBit], 0, 88);
                if (out) *out++ = static_cast<int16_t>(sixteenBit ? value[ch] : (value[ch] & 0xff));
            }
            if (print) {
                dumpstr(output, "%-2d=>%-6d ", int(code), value[0]);
                // Breaks the line after four samples, counted from the packet start because 4096
                // is a multiple of 4.
                if (counter % 4 == 3) dumpstr(output, "\n");
                if (!sixteenBit && counter % 4096 == 4095)
                    dumpstr(output, "\nind:%d vp:%d delta:%d\n", index[0], value[0], int(code));
            }
        }
        ++adpcmSampleCounter;
    }
}

void CInputScript::ParseDefineButtonSound(char* indent)
{
    dumpxmlstr(output, "<tagDefineButtonSound id=\"%u\">\n", unsigned(ReadU16()));
    if (optFullTagData) {
        static const char* const kStates[3] = {"%supState \ttagid %u\n", "%soverState \ttagid %u\n",
                                               "%sdownState \ttagid %u\n"};
        for (const char* state : kStates) {
            const unsigned sound = ReadU16();
            dumpstr(output, "      ");
            dumpstr(output, state, indent, sound);
            // A zero sound id means that no sound is attached to this state, so no flags byte
            // follows and the next id comes directly.
            if (sound == 0) continue;
            const unsigned flags = ReadU8();
            dumpstr(output, "      ");
            dumpstr(output, "%ssound code %u", indent, flags);
            // The optional fields have no markers of their own. They must be read in this order
            // and under exactly their flag bits, or the following records would be misread.
            if (flags & 0x01) dumpstr(output, " inpoint %u", ReadU32());
            if (flags & 0x02) dumpstr(output, " outpoint %u", ReadU32());
            if (flags & 0x04) dumpstr(output, " loops %u", unsigned(ReadU16()));
            dumpstr(output, "\n");
            if (flags & 0x08) {
                const unsigned points = ReadU8();
                // The InTag check ends the loop early when the stated number of points is larger
                // than the tag can hold.
                for (unsigned p = 0; p < points && InTag(); ++p) {
                    dumpstr(output, "\n");
                    dumpstr(output, "      ");
                    dumpstr(output, "%smark44 %u", indent, ReadU32());
                    dumpstr(output, " left chanel %u", unsigned(ReadU16()));
                    dumpstr(output, " right chanel %u", unsigned(ReadU16()));
                    dumpstr(output, "\n");
                }
            }
        }
    }
    dumpxmlstr(output, "</tagDefineButtonSound>\n");
}

// Besides printing, this stores the stream format, channel layout and samples per frame in
// members. ParseSoundStreamBlock depends on them, so the head has to be parsed before its blocks.
void CInputScript::ParseSoundStreamHead2(char* indent, bool isHead2)
{
    dumpxmlstr(output, isHead2 ? "<tagSoundStreamHead2>\n" : "<tagSoundStreamHead>\n");
    dumpstr(output, "<![CDATA[\n");
    ReadU8(); // playback settings
    const unsigned stream = ReadU8();
    // A stream byte of 0x2B splits into compression 2 (MP3), rate 2 (22 kHz), the 16-bit flag and
    // the stereo flag.
    const int compression = static_cast<int>(stream >> 4);
    const int rate = static_cast<int>((stream >> 2) & 3);
    const unsigned samples = ReadU16();
    streamFormat = compression == 14 ? 2 : compression;
    streamSampleBits = (stream & 2) ? 16 : 8;
    streamStereo = stream & 1;
    streamSamplesPerFrame = static_cast<uint16_t>(samples);
    const char* rateName = (compression == 14 && rate == 0) ? kSoundRateNames[4] : kSoundRateNames[rate];
    dumpstr(output, "%stagSoundStreamHead%s: %s %skHz %s-bit %s AverageSamplesPerFrame:%d", indent, isHead2 ? "2" : "",
            StreamFormatName(streamFormat), rateName, "16", streamStereo ? "stereo" : "mono", int(samples));
    // The extra 16-bit delay is present for MP3 streams alone; reading it for another format would
    // run past the fields of this tag.
    if (streamFormat == 2)
        dumpstr(output, " Delay:%d\n", int(ReadU16()));
    else
        dumpstr(output, "\n");
    dumpstr(output, "\n]]>\n");
    dumpxmlstr(output, isHead2 ? "</tagSoundStreamHead2>\n" : "</tagSoundStreamHead>\n");
}

void CInputScript::ParseSoundStreamBlock(char* indent)
{
    dumpxmlstr(output, "<tagSoundStreamBlock>\n");
    switch (streamFormat) {
    case 0:
    case 3: dumpstr(output, "uncompressed samples\n"); break;
    case 1:
        // Each block carries its own code size and initial values, so decoding restarts at a
        // packet boundary.
        adpcmSampleCounter = 0;
        AdpcmDecompress(streamSamplesPerFrame, streamStereo, true, nullptr);
        break;
    case 2: {
        const unsigned samples = ReadU16();
        // The cast makes the offset signed: 0xFFFF is shown as -1.
        const int seek = int16_t(ReadU16());
        dumpstr(output, "MP3: SamplesPerFrame:%u Delay:%d\n", samples, seek);
        DecodeMp3Headers(indent, samples);
        break;
    }
    case 5:
    case 6: dumpstr(output, "Nellymoser data\n"); break;
    default: break;
    }
    dumpxmlstr(output, "</tagSoundStreamBlock>\n");
}

} // namespace swfdumplib
