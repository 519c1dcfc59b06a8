/*
 * Turns a movie held in a file or in memory into an XML dump. ParseFile and ParseMemory set the
 * output and hand the bytes to DumpMovie, which checks the signature, unpacks a compressed body,
 * prints the header, runs ParseTags and closes with statistics. The reader steps share the data,
 * one read position and a bit buffer; past the end they give zeros, so a cut-off movie is still
 * dumped as far as it goes. ParseTags moves to the end of each tag after its handler, so a handler
 * may leave part of its tag unread.
 */
#include "selftest/swfdumplib/CInputScript.h"

#include "selftest/swfdumplib/SwfDump.h"
#include "selftest/swfdumplib/XmlEscape.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <lzma.h>
#include <zlib.h>

namespace swfdumplib {

// Defined elsewhere and shared by the whole process. It is set from the brief option for each tag
// and cleared before the statistics.
extern bool allowEmitDuringDumpStr;

// Decoding state of a compressed movie body.
struct CompressInfo {
    int algorithm = 0; // 0 zlib, 1 LZMA
    std::string failure; // why decoding stopped early, empty on success

    // Decodes `in` and appends at most `limit` bytes to `out`. The output grows
    // with what the stream really yields, so a header that claims gigabytes
    // allocates nothing it does not fill.
    bool InflateZlib(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, uint64_t limit);
    bool InflateLZMA(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, uint64_t limit);
};

namespace {

// The smallest first growth of the output, unless the limit is lower.
constexpr size_t kFirstOutputChunk = 64 * 1024;

// Makes room after `produced` bytes of output (which start at `base`) and
// returns how much is free, never more than the limit allows.
size_t GrowOutput(std::vector<uint8_t>& out, size_t base, uint64_t produced, uint64_t limit, size_t inputSize)
{
    // More room is made just when the last piece is full. An input of 100,000 bytes starts with
    // 400,000 and then doubles to 800,000, cut to the limit. The callers loop while they have
    // produced less than the limit, so some room is left. A resize may move the buffer, so they
    // must work out their write pointer again after each call.
    const uint64_t have = out.size() - base;
    if (have == produced) {
        uint64_t want = std::max<uint64_t>(produced * 2, std::max<uint64_t>(kFirstOutputChunk, uint64_t(inputSize) * 4));
        want = std::min(want, limit);
        out.resize(base + want);
    }
    return static_cast<size_t>(std::min<uint64_t>(out.size() - base - produced, UINT_MAX));
}

} // namespace

// Output is appended behind what `out` already holds. A body that simply ends early still returns
// true, with less output; false means that zlib could not start or found damage.
bool CompressInfo::InflateZlib(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, uint64_t limit)
{
    const size_t base = out.size();
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        failure = "zlib could not start";
        return false;
    }
    zs.next_in = const_cast<Bytef*>(in.data());
    // zlib counts in 32 bits, so the size is cut to that range before the cast.
    zs.avail_in = static_cast<uInt>(std::min<size_t>(in.size(), UINT_MAX));
    uint64_t produced = 0;
    bool ok = true;
    while (produced < limit) {
        const size_t room = GrowOutput(out, base, produced, limit, in.size());
        zs.next_out = out.data() + base + produced;
        zs.avail_out = static_cast<uInt>(room);
        const int ret = inflate(&zs, Z_NO_FLUSH);
        // Counted before the result is looked at, so that bytes decoded ahead of an error are
        // kept.
        produced += room - zs.avail_out;
        if (ret == Z_STREAM_END || ret == Z_BUF_ERROR) break; // ended, or no more input
        if (ret != Z_OK) {
            failure = std::string("Deflate body is damaged (") + (zs.msg ? zs.msg : zError(ret)) + ")";
            ok = false;
            break;
        }
        // Output room left over with no input remaining means that zlib has delivered what it
        // could.
        if (zs.avail_in == 0 && zs.avail_out > 0) break; // all input used
    }
    inflateEnd(&zs);
    // Cuts off the room that was not filled. The size of the data is the bound that the reader
    // steps check against, so spare zeros must not be counted in it.
    out.resize(base + produced);
    return ok;
}

namespace {

// 16 MiB, the dictionary limit of the first pass.
constexpr uint64_t kFirstLzmaDictionary = 16u << 20;

// One raw LZMA1 decode of `input` (after its 9 header bytes) with the
// dictionary cut to `dictionaryCap`. Returns the liblzma result that ended it.
lzma_ret DecodeLzma(const std::vector<uint8_t>& in, size_t inputSize, std::vector<uint8_t>& out, size_t base,
                    uint64_t limit, uint64_t dictionaryCap, uint64_t& produced)
{
    // Starts from zero again because the caller may run a second pass with the same variable.
    produced = 0;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    // The five property bytes stand behind the 4-byte length; the caller has made sure that nine
    // bytes are there. On success this call allocates the options, which are released below.
    if (lzma_properties_decode(&filters[0], nullptr, in.data() + 4, 5) != LZMA_OK) return LZMA_OPTIONS_ERROR;
    auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
    // The dictionary size named in the header is cut to the cap but kept at the library's minimum
    // or above. A header that asks for 1 GiB in a movie with 2 MiB of output gets 2 MiB.
    options->dict_size = static_cast<uint32_t>(
        std::max<uint64_t>(LZMA_DICT_SIZE_MIN, std::min<uint64_t>(options->dict_size, dictionaryCap)));
    lzma_stream strm = LZMA_STREAM_INIT;
    const lzma_ret init = lzma_raw_decoder(&strm, filters);
    // Released once the decoder has been set up, whether or not that worked. With no allocator
    // given, the library took the memory from malloc, so free is the match.
    free(filters[0].options);
    if (init != LZMA_OK) return init;
    strm.next_in = in.data() + 9;
    strm.avail_in = inputSize;
    lzma_ret result = LZMA_OK;
    while (produced < limit) {
        const size_t room = GrowOutput(out, base, produced, limit, in.size());
        strm.next_out = out.data() + base + produced;
        strm.avail_out = room;
        result = lzma_code(&strm, LZMA_RUN);
        produced += room - strm.avail_out;
        if (result != LZMA_OK) break;
        // No input left and room to spare: the decoder has nothing more to give.
        if (strm.avail_in == 0 && strm.avail_out > 0) break;
    }
    lzma_end(&strm);
    return result;
}

} // namespace

bool CompressInfo::InflateLZMA(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, uint64_t limit)
{
    const size_t base = out.size();
    // 32-bit compressed length, then the 5 property bytes.
    if (in.size() < 9) {
        failure = "LZMA header is incomplete";
        return false;
    }
    // Read as a signed number, so that a length of 0x80000000 or more turns negative and is
    // refused below together with zero.
    const int32_t compressedLength =
        static_cast<int32_t>(uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24);
    if (compressedLength <= 0) {
        failure = "LZMA compressed length is not positive";
        return false;
    }
    // The smaller of what is there and what the header says. With 100 bytes in hand, a length of
    // 80 uses 80 of them and a length of 200 uses the 91 behind the header.
    const size_t inputSize = std::min<size_t>(in.size() - 9, static_cast<size_t>(compressedLength));
    // The dictionary never needs to exceed the output. A first pass keeps it
    // small, so a damaged header cannot make it claim gigabytes; a movie whose
    // output outgrows that dictionary is decoded again with the full one.
    uint64_t produced = 0;
    lzma_ret ret = DecodeLzma(in, inputSize, out, base, limit, std::min(limit, kFirstLzmaDictionary), produced);
    // A reference back beyond the small dictionary shows up as a data error, and this cannot
    // happen before that much output exists. An earlier error is real damage and is not tried
    // again.
    if (ret == LZMA_DATA_ERROR && produced >= kFirstLzmaDictionary) {
        out.resize(base);
        ret = DecodeLzma(in, inputSize, out, base, limit, limit, produced);
    }
    // Keeps what was decoded, also after an error, so that DumpMovie can print that part.
    out.resize(base + produced);
    // A body that stops before its end mark or at the output limit counts as decoded; DumpMovie
    // continues with the bytes it got.
    if (ret == LZMA_OK || ret == LZMA_STREAM_END || ret == LZMA_BUF_ERROR) return true;
    failure = ret == LZMA_OPTIONS_ERROR ? "LZMA properties are invalid"
        : ret == LZMA_MEM_ERROR         ? "LZMA decoder could not start"
                                        : "LZMA body is damaged";
    return false;
}

// One zeroed entry for each value that ReadU16 can return.
CInputScript::CInputScript()
    : fontGlyphCounts(65536, 0)
{
}

CInputScript::~CInputScript()
{
    CloseOutput();
}

void CInputScript::CloseOutput()
{
    // Closes just a file that ParseFile opened; standard output and a stream passed to ParseMemory
    // stay open.
    if (ownsOutput && output) std::fclose(output);
    ownsOutput = false;
    output = nullptr;
}

void CInputScript::FreeBuffers()
{
    // Swapping with an empty vector gives the memory back, which clear would not do.
    std::vector<uint8_t>().swap(data);
    std::vector<uint8_t>().swap(compressedBody);
    compress.reset();
    position = 0;
    fileLength = 0;
    version = 0;
    firstTagPosition = 0;
    ResetBits();
}

bool CInputScript::ParseFile(char const* inputPath, char const* outputPath)
{
    FreeBuffers();
    if (!inputPath) {
        usage();
        return false;
    }
    FILE* in = std::fopen(inputPath, "rb");
    uint64_t diskSize = 0;
    if (!in) {
        std::printf("ERROR: Can't open file %s\n", inputPath);
    } else {
        if (fseeko(in, 0, SEEK_END) == 0) {
            const off_t end = ftello(in);
            diskSize = end > 0 ? static_cast<uint64_t>(end) : 0;
        }
        std::rewind(in);
    }
    // The output is opened even when the input could not be, so a failed run leaves an empty file
    // and not the dump of an earlier one.
    if (outputPath) {
        output = std::fopen(outputPath, "w");
        if (!output) {
            std::printf("ERROR: Can't write to text file %s\n", outputPath);
            if (in) std::fclose(in);
            return false;
        }
        ownsOutput = true;
    } else {
        output = stdout;
        ownsOutput = false;
    }
    if (!in) {
        CloseOutput();
        return false;
    }
    // DumpMovie reads the first eight bytes without checking, so a shorter file has to be turned
    // away here.
    std::vector<uint8_t> movie(8);
    if (std::fread(movie.data(), 1, 8, in) != 8) {
        std::fprintf(output, "ERROR: Can't read the header of file %s\n", inputPath);
        std::fclose(in);
        CloseOutput();
        return false;
    }
    // Read only what the movie can use, and never more than the file holds.
    uint64_t want = 0;
    // An uncompressed movie's length includes these eight bytes: 1,000 in the header asks for 992
    // more.
    if (std::memcmp(movie.data(), "FWS", 3) == 0) {
        const uint32_t length = uint32_t(movie[4]) | uint32_t(movie[5]) << 8 | uint32_t(movie[6]) << 16
            | uint32_t(movie[7]) << 24;
        want = length > 8 ? length - 8 : 0;
    } else if (std::memcmp(movie.data(), "CWS", 3) == 0 || std::memcmp(movie.data(), "ZWS", 3) == 0) {
        // In a compressed movie the header gives the unpacked length, which says nothing of the
        // size on disk, so the rest of the file is read.
        want = diskSize > 8 ? diskSize - 8 : 0;
    }
    // The buffer is sized before reading, so a header length of up to 4 GiB has to be cut to the
    // real file size first.
    want = std::min<uint64_t>(want, diskSize > 8 ? diskSize - 8 : 0);
    movie.resize(8 + want);
    const size_t got = want ? std::fread(movie.data() + 8, 1, want, in) : 0;
    // Fewer bytes may have arrived than were asked for; the unfilled rest must not pass for movie
    // data.
    movie.resize(8 + got);
    std::fclose(in);
    const bool ok = DumpMovie(std::move(movie));
    CloseOutput();
    return ok;
}

bool CInputScript::ParseMemory(const uint8_t* bytes, size_t size, FILE* out)
{
    FreeBuffers();
    output = out;
    ownsOutput = false;
    // DumpMovie compares the signature and reads the length without a size check, so eight bytes
    // are its precondition.
    if (size < 8) {
        std::fprintf(output, "ERROR: Can't read the header of file %s\n", "(memory)");
        output = nullptr;
        return false;
    }
    // DumpMovie takes over the vector it is given, so the caller's bytes are copied first.
    std::vector<uint8_t> movie(bytes, bytes + size);
    const bool ok = DumpMovie(std::move(movie));
    output = nullptr;
    return ok;
}

// Needs an open output and at least eight bytes. Returns true when the whole movie could be read;
// a short or damaged one is still dumped but returns false.
bool CInputScript::DumpMovie(std::vector<uint8_t>&& movie)
{
    dumpxmlstr(output, "<?xml version=\"1.0\"?>\n");
    dumpxmlstr(output, "<!-- ********************************************************** -->\n");
    dumpxmlstr(output, "<!--                                                            -->\n");
    dumpxmlstr(output, "<!--          This XML file was generated by SwfDump            -->\n");
    dumpxmlstr(output, "<!--              For internal Verdallion use only!             -->\n");
    dumpxmlstr(output, "<!--                                                            -->\n");
    dumpxmlstr(output, "<!-- ********************************************************** -->\n");

    // -1 stands for an uncompressed movie; 0 and 1 are the values of CompressInfo::algorithm.
    int algorithm = -1;
    if (std::memcmp(movie.data(), "FWS", 3) == 0)
        algorithm = -1;
    else if (std::memcmp(movie.data(), "CWS", 3) == 0)
        algorithm = 0;
    else if (std::memcmp(movie.data(), "ZWS", 3) == 0)
        algorithm = 1;
    else {
        dumpxmlstr(output, "ERROR: Illegal Header - not a Morvish Kesto File\n");
        FreeBuffers();
        return false;
    }
    version = movie[3];
    fileLength = uint32_t(movie[4]) | uint32_t(movie[5]) << 8 | uint32_t(movie[6]) << 16 | uint32_t(movie[7]) << 24;
    if (algorithm < 0)
        dumpxmlstr(output, "<swfFile compressed=\"false\" version=\"%u\" ", version);
    else if (algorithm == 0)
        dumpxmlstr(output, "<swfFile compressed=\"true\" algorithm=\"Deflate\" version=\"%u\" ", version);
    else
        dumpxmlstr(output, "<swfFile compressed=\"true\" algorithm=\"LZMA\" version=\"%u\" ", version);
    // The file size includes the metadata, so it is masked when metadata is to make no difference
    // between dumps.
    if (optSuppressMetadata)
        dumpxmlstr(output, "size=\"X\" ");
    else
        dumpxmlstr(output, "size=\"%u\" ", fileLength);

    // The length includes the eight header bytes. Below eight, the subtraction for the output
    // limit further down would wrap round to nearly 4 GiB.
    if (fileLength <= 7) {
        // The root element is still closed, so the dump stays well formed.
        dumpxmlstr(output, ">\nERROR: file size is too short\n</swfFile>\n");
        FreeBuffers();
        return false;
    }

    std::string failure;
    if (algorithm < 0) {
        data = std::move(movie);
        if (data.size() >= fileLength) {
            // Bytes behind the stated length are not part of the movie and are dropped.
            data.resize(fileLength);
        } else {
            failure = "file is shorter than its header says";
        }
    } else {
        compress = std::make_unique<CompressInfo>();
        compress->algorithm = algorithm;
        // The whole body is used: a small or incompressible movie can have a
        // compressed body longer than its uncompressed length.
        compressedBody.assign(movie.begin() + 8, movie.end());
        // The unpacked body is placed behind the eight header bytes, so positions are the same as
        // in an uncompressed movie and the body starts at 8 in both cases.
        data.assign(movie.begin(), movie.begin() + 8);
        // Frees the file's bytes before unpacking, which keeps the peak memory down.
        std::vector<uint8_t>().swap(movie);
        const bool ok = algorithm == 0 ? compress->InflateZlib(compressedBody, data, fileLength - 8u)
                                       : compress->InflateLZMA(compressedBody, data, fileLength - 8u);
        if (!ok) failure = compress->failure;
        std::vector<uint8_t>().swap(compressedBody);
    }

    position = 8;
    SRECT frame;
    GetRect(&frame);
    // Coordinates are in twentieths of a pixel: 0 to 11000 gives a width of 550. The subtraction
    // is done in 64 bits because two 32-bit values could overflow.
    dumpxmlstr(output, "width=\"%u\" ", static_cast<unsigned>((int64_t(frame.xmax) - frame.xmin) / 20));
    dumpxmlstr(output, "height=\"%u\" ", static_cast<unsigned>((int64_t(frame.ymax) - frame.ymin) / 20));
    const uint16_t rate = ReadU16();
    // The rate has eight fraction bits, of which just the whole part is printed: 0x0c80 shows as
    // 12.
    dumpxmlstr(output, "fps=\"%u\" ", unsigned(rate >> 8));
    dumpxmlstr(output, "frames=\"%u\">\n", unsigned(ReadU16()));
    // Reported after the root element's start tag is complete; any earlier, the text would land
    // among its attributes.
    if (!failure.empty()) {
        // A damaged movie is dumped as far as it could be read.
        dumpxmlstr(output, "ERROR: %s; dumping the %llu bytes that could be read\n",
                   XmlSafe(failure, XmlPlace::Text).c_str(), static_cast<unsigned long long>(data.size()));
    }

    firstTagPosition = position;
    std::fflush(stdout);
    // The outermost tag loop may use the whole data; ParseTags narrows this bound for each nested
    // sprite.
    tagLoopEnd = data.size();
    ParseTags(0, 0);

    allowEmitDuringDumpStr = false;
    dumpxmlstr(output, "<swfStats>\n");
    dumpxmlstr(output, "<sprites count=\"%u\"/>\n", spriteCount);
    dumpxmlstr(output, "<shapes count=\"%u\"/>\n", shapeCount);
    dumpxmlstr(output, "<buttons count=\"%u\"/>\n", buttonCount);
    dumpxmlstr(output, "<placeObject count=\"%u\"/>\n", placeObjectCount);
    dumpxmlstr(output, "<initAction count=\"%u\"/>\n", initActionCount);
    if (optSuppressMetadata) {
        // Both numbers are unsigned, so the difference is taken only where it cannot wrap below
        // zero.
        const uint64_t without = fileLength > metadataSize ? fileLength - metadataSize : 0;
        dumpxmlstr(output, "<fileSizeWithoutMetaData size=\"%llu\"/>\n", static_cast<unsigned long long>(without));
    }
    dumpxmlstr(output, "</swfStats>\n");
    dumpxmlstr(output, "</swfFile>\n");
    FreeBuffers();
    return failure.empty();
}

// ---------------------------------------------------------------------------
// Reader steps

uint8_t CInputScript::ReadU8()
{
    // Byte reads drop bits left over from a bit field and go on at the next whole byte. At the end
    // the result is zero and the position stays, so a loop that depends on progress has to test
    // for the end itself.
    ResetBits();
    if (position >= data.size()) return 0;
    return data[position++];
}

uint16_t CInputScript::ReadU16()
{
    ResetBits();
    // With a single byte left the result is zero and that byte is not consumed. The order is
    // little-endian: 34 12 gives 0x1234.
    if (!Has(2)) return 0;
    const uint8_t* p = data.data() + position;
    position += 2;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t CInputScript::ReadU32()
{
    ResetBits();
    if (!Has(4)) return 0;
    const uint8_t* p = data.data() + position;
    position += 4;
    // Widened before shifting, because a top byte of 0x80 or more would overflow a signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Takes bits from the top of each byte downwards and carries the rest over to the next call. From
// 0xb4 (10110100), three bits give 5 and the next two give 2. Zero bits give zero and touch
// nothing that matters to later reads.
uint32_t CInputScript::ReadBits(int n)
{
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) {
        if (bitCount == 0) {
            if (position < data.size()) {
                bitBuffer = data[position++];
            } else {
                bitBuffer = 0;
                // Past the end the bits read as zero, and this flag records that it happened.
                bitsPastEnd = true;
            }
            bitCount = 8;
        }
        --bitCount;
        value = (value << 1) | ((bitBuffer >> bitCount) & 1u);
    }
    bitBuffer &= (1u << bitCount) - 1u;
    return value;
}

int32_t CInputScript::ReadSignedBits(int n)
{
    if (n <= 0) return 0;
    uint32_t v = ReadBits(n);
    // Copies the sign bit upwards: five bits 11110 are 30 unsigned and become -2. A width of 32
    // needs no filling and is left out, as a shift by 32 is undefined.
    if (n < 32 && (v & (1u << (n - 1)))) v |= ~0u << n;
    return static_cast<int32_t>(v);
}

std::string_view CInputScript::ReadCStringRaw()
{
    ResetBits();
    if (position >= data.size()) return {};
    const char* start = reinterpret_cast<const char*>(data.data() + position);
    const size_t left = data.size() - position;
    // A string without a terminator runs to the end of the data. The result points into the movie
    // data, so it lasts until FreeBuffers; the terminator is stepped over but not included.
    const void* nul = std::memchr(start, 0, left);
    const size_t len = nul ? static_cast<size_t>(static_cast<const char*>(nul) - start) : left;
    position += nul ? len + 1 : len;
    return std::string_view(start, len);
}

std::string_view CInputScript::ReadCString()
{
    const std::string_view stored = ReadCStringRaw();
    // Without an escape character the view points into the movie data; otherwise into a buffer of
    // this object, which the next such call overwrites. Callers copy the text before reading
    // another string.
    if (stored.find('\x1b') == std::string_view::npos) return stored;
    // The copy holds at most 1,023 characters; a marker that would not fit ends it.
    size_t n = 0;
    for (char c : stored) {
        if (c == '\x1b') {
            // The marker goes in whole or not at all: with 1,019 characters stored it would need
            // 1,024, so the text ends there.
            if (n + 5 > 1023) break;
            std::memcpy(escapeBuffer.data() + n, "<ESC>", 5);
            n += 5;
        } else {
            if (n + 1 > 1023) break;
            escapeBuffer[n++] = c;
        }
    }
    escapeBuffer[n] = 0;
    return std::string_view(escapeBuffer.data(), n);
}

// ---------------------------------------------------------------------------
// Shared records

void CInputScript::GetRect(SRECT* r)
{
    ResetBits();
    // Five bits give the width shared by the four values that follow, which come as both x values
    // and then both y values. A width of zero makes them all zero.
    const int nbits = static_cast<int>(ReadBits(5));
    r->xmin = ReadSignedBits(nbits);
    r->xmax = ReadSignedBits(nbits);
    r->ymin = ReadSignedBits(nbits);
    r->ymax = ReadSignedBits(nbits);
}

void CInputScript::GetMatrix(MATRIX* m)
{
    ResetBits();
    if (ReadBits(1)) {
        const int n = static_cast<int>(ReadBits(5));
        m->a = ReadSignedBits(n);
        m->d = ReadSignedBits(n);
    } else {
        // Without a scale part both factors are 1.0, which is 0x10000 with 16 fraction bits.
        m->a = m->d = 0x10000;
    }
    if (ReadBits(1)) {
        const int n = static_cast<int>(ReadBits(5));
        m->b = ReadSignedBits(n);
        m->c = ReadSignedBits(n);
    } else {
        m->b = m->c = 0;
    }
    // The translation has no presence bit; its width is there in every matrix and may be zero.
    const int n = static_cast<int>(ReadBits(5));
    m->tx = ReadSignedBits(n);
    m->ty = ReadSignedBits(n);
}

void CInputScript::GetCxform(CXFORM* cx, signed char hasAlpha)
{
    ResetBits();
    // The add flag comes before the multiply flag, yet the multiply values are stored first. The
    // blocks below must keep that order.
    const bool hasAdd = ReadBits(1);
    const bool hasMul = ReadBits(1);
    const int n = static_cast<int>(ReadBits(4));
    *cx = CXFORM{};
    if (hasMul) {
        cx->ra = static_cast<int16_t>(ReadSignedBits(n));
        cx->ga = static_cast<int16_t>(ReadSignedBits(n));
        cx->ba = static_cast<int16_t>(ReadSignedBits(n));
        // Whether alpha is present depends on the tag, not on the record, so the caller has to say
        // it; a wrong answer would shift the bits read after it.
        if (hasAlpha) cx->aa = static_cast<int16_t>(ReadSignedBits(n));
    }
    if (hasAdd) {
        cx->rb = static_cast<int16_t>(ReadSignedBits(n));
        cx->gb = static_cast<int16_t>(ReadSignedBits(n));
        cx->bb = static_cast<int16_t>(ReadSignedBits(n));
        if (hasAlpha) cx->ab = static_cast<int16_t>(ReadSignedBits(n));
    }
}

uint32_t CInputScript::GetColor(signed char hasAlpha)
{
    // One statement per byte fixes the reading order. The result has alpha on top: ff 80 00
    // without alpha gives 0xffff8000.
    const uint32_t r = ReadU8();
    const uint32_t g = ReadU8();
    const uint32_t b = ReadU8();
    const uint32_t a = hasAlpha ? ReadU8() : 255u;
    return a << 24 | r << 16 | g << 8 | b;
}

uint32_t CInputScript::GetEncodedU32()
{
    uint32_t value = 0;
    // Seven bits per byte, lowest first, with the high bit set when more follow: ac 02 is 44 + 2 *
    // 128 = 300. Five bytes cover 32 bits, so the loop stops there even if the high bit is still
    // set. A number cut off by the end of the data gives zero.
    for (int i = 0; i < 5; ++i) {
        if (position >= data.size()) return 0;
        const uint8_t byte = ReadU8();
        value |= uint32_t(byte & 0x7f) << (7 * i);
        if (!(byte & 0x80)) break;
    }
    return value;
}

void CInputScript::PrintRect(const SRECT& r, const char* indent)
{
    dumpstr(output, "<rect>\n");
    // Twentieths of a pixel become pixels, and the sizes are subtracted as doubles so that extreme
    // corners cannot overflow.
    dumpstr(output, "\t%s(%g, %g)[%g x %g]\n", indent, r.xmin / 20.0, r.ymin / 20.0, (double(r.xmax) - r.xmin) / 20.0,
            (double(r.ymax) - r.ymin) / 20.0);
    dumpstr(output, "</rect>\n");
}

void CInputScript::PrintMatrix(const MATRIX& m, const char* indent)
{
    dumpstr(output, "<matrix>\n");
    // The four factors have 16 fraction bits, while the translation two lines down is in
    // twentieths of a pixel; hence the different divisors.
    dumpstr(output, "%s\t[%5.3f   %5.3f]\n", indent, m.a / 65536.0, m.b / 65536.0);
    dumpstr(output, "%s\t[%5.3f   %5.3f]\n", indent, m.c / 65536.0, m.d / 65536.0);
    dumpstr(output, "%s\t[%5.3f   %5.3f]\n", indent, m.tx / 20.0, m.ty / 20.0);
    dumpstr(output, "</matrix>\n");
}

void CInputScript::PrintCxform(const CXFORM& cx, const char* indent)
{
    // Extends the sign first and then prints as unsigned, so -256 appears as 4294967040.
    const auto u = [](int16_t v) { return static_cast<unsigned>(static_cast<int32_t>(v)); };
    dumpstr(output, "\t<colorTransform>\n");
    dumpstr(output, "%sCXFORM:\n", indent);
    dumpstr(output, "%sAlpha:  mul:%04u  add:%04u\n", indent, u(cx.aa), u(cx.ab));
    dumpstr(output, "%sRed:    mul:%04u  add:%04u\n", indent, u(cx.ra), u(cx.rb));
    dumpstr(output, "%sGreen:  mul:%04u  add:%04u\n", indent, u(cx.ga), u(cx.gb));
    dumpstr(output, "%sBlue:   mul:%04u  add:%04u\n", indent, u(cx.ba), u(cx.bb));
    dumpstr(output, "\t</colorTransform>\n");
}

// ---------------------------------------------------------------------------
// Tag loop

unsigned CInputScript::GetTag()
{
    tagStart = position;
    const uint16_t codeAndLength = ReadU16();
    const unsigned code = codeAndLength >> 6;
    uint32_t length = codeAndLength & 0x3f;
    // The header packs a 10-bit code above a 6-bit length: 0x0243 is code 9 with length 3. A
    // length field of 63 means that the real length follows in 32 bits.
    if (length == 63) length = ReadU32();
    tagLength = length;
    // Computed after the header, long form included, has been read, so it is where the next tag
    // starts. Past the data the header reads as zero, which is the End tag and stops the loop.
    tagEnd = position + length;
    return code;
}

void CInputScript::ParseShowFrame(char* indent, unsigned frameIndex)
{
    dumpxmlstr(output, "<tagShowFrame frameNum=\"%d\">\n", static_cast<int>(frameIndex + 1));
    const unsigned value = position < data.size() ? data[position] : 0;
    if (optSuppressMetadata) {
        // Subtracting the size of a metadata tag already passed keeps the offsets of later frames
        // comparable: position 500 with 42 bytes of metadata gives 458, printed as 0x01ca.
        const uint64_t adjusted = position > metadataSize ? position - metadataSize : 0;
        dumpstr(output, "<adjustedOffset location=\"0x%04llx\" value=\"0x%02x\" />\n",
                static_cast<unsigned long long>(adjusted), value);
    } else {
        dumpstr(output, "<fileOffset location=\"0x%04llx\" value=\"0x%02x\" />\n",
                static_cast<unsigned long long>(position), value);
    }
    // The closing element belongs to the skeleton, so brief dumps stay well formed.
    dumpxmlstr(output, "</tagShowFrame>\n");
}

void CInputScript::ParseTags(signed char isSprite, unsigned depth)
{
    char indent[33];
    // Deeper levels share the widest indent, since the buffer holds 32 tabs and the terminator.
    const unsigned tabs = std::min(depth, 32u);
    std::memset(indent, '\t', tabs);
    indent[tabs] = 0;

    // A sprite's tags lie within the sprite: its loop ends at the sprite's end
    // even without an End tag, so a damaged sprite is never walked twice.
    const uint64_t limit = tagLoopEnd;
    if (isSprite) {
        ++spriteCount;
        const unsigned id = ReadU16();
        const unsigned frames = ReadU16();
        dumpxmlstr(output, "<tagDefineSprite id=\"%u\" frameCount=\"%u\">\n", id, frames);
    } else {
        dumpxmlstr(output, "<swfData>\n");
        // Starts the outermost loop where DumpMovie finished with the header; a sprite instead
        // goes on behind its own two fields.
        position = firstTagPosition;
    }
    unsigned frameIndex = 0;
    for (;;) {
        if (isSprite && position >= limit) {
            dumpxmlstr(output, "</tagDefineSprite>\n");
            return;
        }
        const unsigned code = GetTag();
        allowEmitDuringDumpStr = !optBrief;
        if (optOffsets)
            dumpstr(output, "%soffset 0x%lx (%lu), length 0x%lx (%lu):\n", indent, static_cast<unsigned long>(tagStart),
                    static_cast<unsigned long>(tagStart), static_cast<unsigned long>(tagLength),
                    static_cast<unsigned long>(tagLength));
        // Kept in a local because a nested sprite calls GetTag for its own tags and overwrites
        // tagEnd.
        const uint64_t end = tagEnd;
        switch (code) {
        case 0:
            dumpxmlstr(output, "<tagEnd/>\n");
            position = tagEnd;
            dumpxmlstr(output, isSprite ? "</tagDefineSprite>\n" : "</swfData>\n");
            return;
        case 1: ParseShowFrame(indent, frameIndex++); break;
        case 2: ParseDefineShape(indent, false); break;
        case 3: dumpxmlstr(output, "<tagFreeCharacter id=\"%u\"/>\n", unsigned(ReadU16())); break;
        case 4: ParsePlaceObject(indent); break;
        case 5: {
            const unsigned id = ReadU16();
            const unsigned depthValue = ReadU16();
            dumpxmlstr(output, "<tagRemoveObject id=\"%u\" depth=\"%u\" />\n", id, depthValue);
            break;
        }
        case 6:
            dumpxmlstr(output, "<tagDefineBits id=\"%u\">\n", unsigned(ReadU16()));
            if (optImageData) S_DumpImageGuts(indent);
            dumpxmlstr(output, "</tagDefineBits>\n");
            break;
        case 7: ParseDefineButton(indent); break;
        case 8:
            dumpxmlstr(output, "<tagJPEGTables>\n");
            if (optImageData) S_DumpImageGuts(indent);
            dumpxmlstr(output, "</tagJPEGTables>\n");
            break;
        case 9: {
            const unsigned r = ReadU8();
            const unsigned g = ReadU8();
            const unsigned b = ReadU8();
            dumpxmlstr(output, "<tagSetBackgroundColor value=\"0x%06x\" />\n", r << 16 | g << 8 | b);
            break;
        }
        case 10: ParseDefineFont(indent); break;
        case 11: ParseDefineText(indent); break;
        case 12: ParseDoAction(indent, 1, 0); break;
        case 13: ParseDefineFontInfo(indent, false); break;
        case 14: ParseDefineSound(indent); break;
        case 15: ParseStartSound(indent); break;
        case 17: ParseDefineButtonSound(indent); break;
        case 18: ParseSoundStreamHead2(indent, false); break;
        case 19: ParseSoundStreamBlock(indent); break;
        case 20:
            dumpxmlstr(output, "<tagDefineBitsLossless id=\"%u\">\n", unsigned(ReadU16()));
            ParseDefineBitsLosslessGuts(indent, false);
            dumpxmlstr(output, "</tagDefineBitsLossless>\n");
            break;
        case 21:
            dumpxmlstr(output, "<tagDefineBitsJPEG2 id=\"%u\">\n", unsigned(ReadU16()));
            if (optImageData) S_DumpImageGuts(indent);
            dumpxmlstr(output, "</tagDefineBitsJPEG2>\n");
            break;
        case 22:
            dumpxmlstr(output, "<tagDefineShape2>\n");
            ParseDefineShape(indent, false);
            dumpxmlstr(output, "</tagDefineShape2>\n");
            break;
        case 23: ParseDefineButtonCxform(indent); break;
        case 24: dumpxmlstr(output, "<tagProtect/>\n"); break;
        case 26: ParsePlaceObject2(indent); break;
        case 28: dumpxmlstr(output, "<tagRemoveObject2 depth=\"%u\" />\n", unsigned(ReadU16())); break;
        case 32:
            dumpxmlstr(output, "<tagDefineShape3>\n");
            ParseDefineShape(indent, true);
            dumpxmlstr(output, "</tagDefineShape3>\n");
            break;
        case 33: dumpxmlstr(output, "<tagDefineText2 id=\"%u\"/>\n", unsigned(ReadU16())); break;
        case 34: ParseDefineButton2(indent); break;
        case 35:
            dumpxmlstr(output, "<tagDefineBitsJPEG3 id=\"%u\">\n", unsigned(ReadU16()));
            if (optImageData) S_DumpImageGuts(indent);
            dumpxmlstr(output, "</tagDefineBitsJPEG3>\n");
            break;
        case 36:
            dumpxmlstr(output, "<tagDefineBitsLossless2 id=\"%u\">\n", unsigned(ReadU16()));
            ParseDefineBitsLosslessGuts(indent, true);
            dumpxmlstr(output, "</tagDefineBitsLossless2>\n");
            break;
        case 37: ParseDefineEditText(indent); break;
        case 39:
            // Each nested sprite is a recursive call, so the depth is bounded to protect the
            // stack. A sprite beyond the bound gets its element and an error, and its content is
            // skipped.
            if (depth + 1 > kMaxSpriteDepth) {
                // Nesting this deep only comes from a damaged or hostile movie.
                const unsigned id = ReadU16();
                const unsigned frames = ReadU16();
                dumpxmlstr(output, "<tagDefineSprite id=\"%u\" frameCount=\"%u\">\n", id, frames);
                dumpstr(output, "<ERROR type=\"sprite nesting too deep\"/>\n");
                dumpxmlstr(output, "</tagDefineSprite>\n");
            } else {
                // An inner sprite cannot reach beyond the one around it: a stated end of 1200
                // within a limit of 1000 becomes 1000. The bound is put back afterwards for the
                // tags that follow.
                tagLoopEnd = std::min(end, limit);
                ParseTags(1, depth + 1);
                tagLoopEnd = limit;
                allowEmitDuringDumpStr = !optBrief;
            }
            break;
        case 43: dumpxmlstr(output, "<tagFrameLabel label=\"label\"/>\n"); break;
        case 45: ParseSoundStreamHead2(indent, true); break;
        case 46: ParseDefineMorphShape(indent, 0); break;
        case 48: ParseDefineFont2_3(indent, false); break;
        case 56: ParseExportAssets(indent); break;
        case 57: ParseImportAssets(indent); break;
        case 59:
            ++initActionCount;
            dumpstr(output, "<tagDoInitAction id=\"%u\">\n", unsigned(ReadU16()));
            // The last argument keeps ParseDoAction from writing its own element inside this one.
            ParseDoAction(indent, 1, 1);
            dumpstr(output, "</tagDoInitAction>\n");
            break;
        case 62: ParseDefineFontInfo(indent, true); break;
        case 67:
            dumpxmlstr(output, "<tagDefineShape4 deprecated=\"true\">\n");
            DoParseDefineShape4(indent, true);
            dumpxmlstr(output, "</tagDefineShape4>\n");
            break;
        case 68:
        case 81:
            dumpxmlstr(output, "<deprecatedTag>\n");
            ParseDefineMorphShape(indent, 84);
            dumpxmlstr(output, "</deprecatedTag>\n");
            break;
        case 69: ParseFileAttributes(); break;
        case 70: ParsePlaceObject3(indent, 3); break;
        case 71: ParseImportAssets2(indent); break;
        case 72:
            dumpxmlstr(output, "<tagDoABC size=\"%u\">\n", tagLength);
            if (optExtractAbc) ExtractABC();
            dumpxmlstr(output, "</tagDoABC>\n");
            break;
        case 73: ParseDefineFontAlignZones(indent); break;
        case 74: {
            const unsigned id = ReadU16();
            const unsigned bits = ReadU8();
            // The top two bits and the three below them: 0x48 gives 1 and 1.
            dumpxmlstr(output, "<tagCSMSettings id=\"%u\" UseDodidovType=\"%u\" GridFitType=\"%u\" />\n", id,
                       (bits >> 6) & 3u, (bits >> 3) & 7u);
            break;
        }
        case 75: ParseDefineFont2_3(indent, true); break;
        case 76: ParseSymbolClass(indent); break;
        case 77: ParseMetadata(indent); break;
        case 78: ParseDefineScalingGrid(indent); break;
        case 79: ParseDefineDeviceVideo(); break;
        case 80:
            dumpxmlstr(output, "<tagDefineShape5  deprecated=\"true\">\n");
            DoParseDefineShape4(indent, true);
            dumpxmlstr(output, "</tagDefineShape5>\n");
            break;
        case 82: ParseDoABC2(indent); break;
        case 83:
            dumpxmlstr(output, "<tagDefineShape4>\n");
            DoParseDefineShape4(indent, true);
            dumpxmlstr(output, "</tagDefineShape4>\n");
            break;
        case 84:
            dumpxmlstr(output, "<tagMorphShape2>\n");
            ParseDefineMorphShape(indent, 84);
            dumpxmlstr(output, "</tagMorphShape2>\n");
            break;
        case 86: ParseDefineSceneAndFrameLabelData(indent); break;
        case 87: ParseDefineBinaryData(indent); break;
        case 88: ParseDefineFontName(indent); break;
        case 89: ParseStartSound2(indent); break;
        case 91: ParseDefineFont4(indent); break;
        case 93: dumpxmlstr(output, "<tagEnableTelemetry/>"); break;
        case 94: ParsePlaceObject3(indent, 4); break;
        default:
            // An unknown tag costs nothing but its content; its length is enough to find the next
            // one.
            dumpxmlstr(output, "<tagUnknown code=\"%d\" length=\"%d\"/>\n", static_cast<int>(code),
                       static_cast<int>(tagLength));
            break;
        }
        // Goes to the end given by the tag's header, whatever the handler read, so one misread tag
        // does not shift those after it.
        position = end;
    }
}

} // namespace swfdumplib
