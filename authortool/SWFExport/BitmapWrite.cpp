// Bitmap characters: JPEG (DefineBits with the shared JPEGTables,
// DefineBitsJPEG2, DefineBitsJPEG3 with a zlib alpha plane), JPEG bytes as
// they are (DefineBitsJPEG2) and lossless pixels (DefineBitsLossless,
// DefineBitsLossless2).
#include "SWFExport/BitmapWrite.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <jerror.h>

#include "Geometry/Spin.h"
#include "SWFExport/SRECORD.h"
#include "mivrel/Exceptions.h"
#include "playerengine/Bitmap.h"

namespace {

// Whether 32-bit rows go to libjpeg as they are (SetJPEGRowsFromPixels).
std::atomic<bool> jpegRowsFromPixels{true};

// The anchor tables of SWF 9 and later, in zigzag order: luminance and
// chrominance at qualities 1, 40, 60, 80 and 90 (quality 100 is all 1).
constexpr int kAnchorQualities[5] = {1, 40, 60, 80, 90};
// Indexed by anchor, then 0 for luminance or 1 for chrominance, then zigzag position. The quality
// 1 entries reach 429, more than a byte holds, and must stay so: BuildQuantTables caps only after
// interpolating. At quality 20 a pair of 429 and 68 gives (19 + 429 * 20 + 68 * 19) / 39 = 253,
// where a first value cut to 255 would give 164.
constexpr uint16_t kAnchors[5][2][64] = {
    {{126, 101, 101, 158, 114, 158, 246, 145, 149, 166, 232, 199, 177, 199, 232, 354, 265, 254, 254, 265, 354, 429,
      429, 425, 321, 425, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429,
      429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429},
     {132, 158, 158, 202, 177, 202, 240, 151, 66, 361, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429,
      429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429,
      429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429, 429}},
    {{20, 16, 16, 25, 18, 25, 39, 23, 24, 26, 37, 32, 28, 32, 37, 56, 42, 40, 40, 42, 56, 68,
      68, 67, 51, 67, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68,
      68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68},
     {21, 25, 25, 32, 28, 32, 38, 24, 32, 57, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68,
      68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68,
      68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68, 68}},
    {{16, 11, 11, 12, 12, 12, 17, 13, 14, 15, 21, 18, 16, 18, 21, 32, 24, 23, 23, 24, 32, 50,
      47, 39, 29, 39, 47, 50, 64, 62, 56, 54, 54, 56, 62, 64, 64, 64, 64, 64, 64, 64, 64, 64,
      64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64},
     {17, 16, 16, 18, 19, 18, 22, 18, 21, 37, 64, 52, 44, 52, 64, 64, 64, 64, 64, 64, 64, 64,
      64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64,
      64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64}},
    {{6,  4,  4,  4,  5,  4,  6,  5,  5,  5,  8,  7,  6,  7,  8,  12, 9,  8,  8,  9,  12, 18,
      17, 14, 11, 14, 17, 18, 24, 23, 20, 20, 20, 20, 23, 24, 27, 27, 28, 25, 28, 27, 27, 28,
      31, 32, 32, 31, 28, 29, 32, 32, 32, 29, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32},
     {7,  7,  7,  13, 12, 13, 24, 16, 13, 23, 32, 32, 28, 32, 32, 32, 32, 32, 32, 32, 32, 32,
      32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32,
      32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32}},
    {{2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  3,  3,  3,  3,  3,  5,  4,  4,  4,  4,  5,  8,
      7,  6,  5,  6,  7,  8,  10, 10, 9,  8,  8,  9,  10, 10, 12, 12, 12, 11, 12, 12, 12, 12,
      12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12},
     {3,  3,  3,  5,  4,  5,  9,  6,  5,  9,  15, 13, 11, 13, 15, 15, 15, 15, 15, 15, 15, 15,
      15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
      15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 12, 12, 12, 12, 12, 12, 12, 12}},
};

// Zigzag position k holds the coefficient at natural position kZigzag[k].
constexpr int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Relies on client_data, which WriteJPEGTables sets before libjpeg can call any of the destination
// functions.
JPEGRecordState* StateOf(j_compress_ptr cinfo) { return static_cast<JPEGRecordState*>(cinfo->client_data); }

// Runs inside libjpeg: keeps the bytes for the recorder. Out of memory is
// libjpeg's own error, which leaves through the adapter.
void Keep(j_compress_ptr cinfo, const JOCTET* data, size_t count) {
  JPEGRecordState* state = StateOf(cinfo);
  // Grows to at least double, with 4096 bytes to spare: the first 512 bytes allocate 4608. Drain
  // resets only the size, so later steps reuse the block.
  if (state->pendingSize + count > state->pendingCapacity) {
    const size_t capacity = std::max<size_t>(state->pendingCapacity * 2, state->pendingSize + count + 4096);
    auto* grown = static_cast<JOCTET*>(std::realloc(state->pending, capacity));
    // ERREXIT does not return. A failed realloc leaves the old block valid and still owned by the
    // state, whose destructor frees it.
    if (!grown)
      ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    state->pending = grown;
    state->pendingCapacity = capacity;
  }
  std::memcpy(state->pending + state->pendingSize, data, count);
  state->pendingSize += count;
}

void recorder_init_destination(j_compress_ptr cinfo) {
  JPEGRecordState* state = StateOf(cinfo);
  state->destination.next_output_byte = state->buffer;
  state->destination.free_in_buffer = sizeof state->buffer;
}

// libjpeg calls this when the buffer is full and expects all of it to be taken, so the whole size
// is kept without looking at free_in_buffer. TRUE says the bytes were accepted; this destination
// never suspends the compressor.
boolean recorder_empty_output_buffer(j_compress_ptr cinfo) {
  JPEGRecordState* state = StateOf(cinfo);
  Keep(cinfo, state->buffer, sizeof state->buffer);
  recorder_init_destination(cinfo);
  return TRUE;
}

void recorder_term_destination(j_compress_ptr cinfo) {
  JPEGRecordState* state = StateOf(cinfo);
  // Only the filled part counts: with 112 of the 512 bytes free, 400 are kept. Resetting
  // afterwards leaves the buffer ready for the next datastream of the same state.
  Keep(cinfo, state->buffer, sizeof state->buffer - state->destination.free_in_buffer);
  recorder_init_destination(cinfo);
}

// Hands what libjpeg made to the recorder (outside libjpeg).
void Drain(JPEGRecordState* state) {
  // Without a recorder the bytes are simply dropped, and the size is reset either way.
  if (state->pendingSize > 0 && state->recorder)
    state->recorder->PutData(state->pending, static_cast<int>(state->pendingSize));
  state->pendingSize = 0;
}

// Guarded steps: libjpeg calls and plain data only.
struct TablesStep {
  JPEGRecordState* state;
  int quality;
  bool classic;
  // Both tables are in libjpeg's natural order and are read only when classic is false.
  unsigned int luminance[64];
  unsigned int chrominance[64];
};

// Unlike the other steps, this one takes the state itself as its context, not a step struct.
void StepCreate(void* context) { jpeg_create_compress(&static_cast<JPEGRecordState*>(context)->cinfo); }

void StepTables(void* context) {
  auto* step = static_cast<TablesStep*>(context);
  j_compress_ptr cinfo = &step->state->cinfo;
  cinfo->image_width = 1;
  cinfo->image_height = 1;
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  jpeg_set_defaults(cinfo);
  if (step->classic) {
    jpeg_set_quality(cinfo, step->quality, TRUE);
    // Writes a datastream of tables alone, which reaches the recorder when Run drains the state
    // after this step.
    jpeg_write_tables(cinfo);
  } else {
    // A scale of 100 percent takes the values as they are. Slot 0 serves luminance and slot 1
    // chrominance, as jpeg_set_defaults assigned them.
    jpeg_add_quant_table(cinfo, 0, step->luminance, 100, TRUE);
    jpeg_add_quant_table(cinfo, 1, step->chrominance, 100, TRUE);
    // Huffman tables made for the image need a pass over all its data first, so the compressed
    // data comes out in StepFinish and not row by row.
    cinfo->optimize_coding = TRUE;
  }
}

// What the image steps share. StepStart reads the size and the row layout once; row is read again
// for each StepRow and may point to another place each time.
struct ImageStep {
  JPEGRecordState* state;
  JDIMENSION width;
  JDIMENSION height;
  JSAMPROW row;
  // The rows are the bitmap's own 32-bit pixels (blue, green, red and
  // alpha bytes, alpha ignored) rather than red, green, blue copies.
  bool direct;
};

void StepStart(void* context) {
  auto* step = static_cast<ImageStep*>(context);
  // A state may write several images: each says what its rows hold.
  step->state->cinfo.input_components = step->direct ? 4 : 3;
  step->state->cinfo.in_color_space = step->direct ? JCS_EXT_BGRA : JCS_RGB;
  step->state->cinfo.image_width = step->width;
  step->state->cinfo.image_height = step->height;
  // TRUE makes libjpeg write all tables into this datastream, even those already sent by
  // jpeg_write_tables or an earlier image.
  jpeg_start_compress(&step->state->cinfo, TRUE);
}

// Must run between StepStart and the first StepRow, the only span in which libjpeg accepts an
// extra marker.
void StepDeblockingMarker(void* context) {
  static const JOCTET kMarker[9] = {'K', 'e', 's', 't', 'o', 0x00, 0x00, 0x01, 0x00};
  jpeg_write_marker(&static_cast<ImageStep*>(context)->state->cinfo, JPEG_APP0 + 14, kMarker, sizeof kMarker);
}

void StepRow(void* context) {
  auto* step = static_cast<ImageStep*>(context);
  // The returned line count needs no check: the destination never suspends, so the one row is
  // always taken.
  jpeg_write_scanlines(&step->state->cinfo, &step->row, 1);
}

// Flushes through recorder_term_destination and leaves the compressor ready for another image with
// the same tables, which DefineBits uses.
void StepFinish(void* context) { jpeg_finish_compress(&static_cast<ImageStep*>(context)->state->cinfo); }

// Runs one step, then passes its bytes on from outside libjpeg. A failed step's bytes are
// discarded before the exception is thrown, but the output of earlier steps is already in the
// recorder.
void Run(JPEGRecordState* state, void (*step)(void*), void* context) {
  const bool ok = JpegRunGuarded(&state->error, step, context);
  if (!ok) {
    state->pendingSize = 0;
    JpegThrowError(state->error);
  }
  Drain(state);
}

// A zlib stream appended to the recorder in pieces of 2048 bytes.
class DeflatePieces {
 public:
  explicit DeflatePieces(Recorder* to) : recorder(to) {
    // The zeroed stream selects zlib's default allocators. If this throws, the destructor does not
    // run, so deflateEnd is never called on a stream that was not set up.
    if (deflateInit(&stream, 9) != Z_OK)
      AfxThrowMemoryException();
  }
  ~DeflatePieces() { deflateEnd(&stream); }
  DeflatePieces(const DeflatePieces&) = delete;
  DeflatePieces& operator=(const DeflatePieces&) = delete;

  void Add(const void* data, size_t count) { Pump(data, count, Z_NO_FLUSH); }
  void Finish() { Pump(nullptr, 0, Z_FINISH); }

 private:
  // Repeats while deflate fills the whole piece, since more output may be waiting; room left over
  // means the input is used up or, for Z_FINISH, the stream is complete. 5000 waiting bytes leave
  // as 2048, 2048 and 904. An extra round that makes nothing is harmless, as only Z_STREAM_ERROR
  // raises an exception.
  void Pump(const void* data, size_t count, int flush) {
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    stream.avail_in = static_cast<uInt>(count);
    do {
      stream.next_out = piece;
      stream.avail_out = sizeof piece;
      const int result = deflate(&stream, flush);
      if (result == Z_STREAM_ERROR)
        AfxThrowMemoryException();
      const int made = static_cast<int>(sizeof piece - stream.avail_out);
      if (made > 0) {
        recorder->PutData(piece, made);
        Spin();
      }
    } while (stream.avail_out == 0);
  }

  // Not owned. Nothing else may be written to it between the first Add and Finish, or the foreign
  // bytes would land inside the stream.
  Recorder* recorder;
  z_stream stream{};
  Bytef piece[2048];
};

// The colour of a table entry with its colours multiplied by its alpha, as
// the player takes every bitmap colour.
void PremultipliedEntry(SRGB c, uint8_t out[4]) {
  const uint32_t a = c.rgb.alpha;
  // Alpha 255 keeps the colour exactly and alpha 0 gives 0; a colour of 200 with alpha 127 becomes
  // 200 * 128 / 256 = 100.
  auto pm = [a](uint32_t v) { return static_cast<uint8_t>((v * (a + 1)) >> 8); };
  out[0] = pm(c.rgb.red);
  out[1] = pm(c.rgb.green);
  out[2] = pm(c.rgb.blue);
  out[3] = static_cast<uint8_t>(a);
}

}  // namespace

JPEGRecordState::~JPEGRecordState() {
  if (created)
    jpeg_destroy_compress(&cinfo);
  // The block comes from realloc in Keep, so it has to be released with free; null is fine when
  // nothing was ever kept.
  std::free(pending);
}

void BuildQuantTables(int quality, uint16_t luminance[64], uint16_t chrominance[64]) {
  const int q = std::clamp(quality, 1, 100);
  int low = 0;
  // Finds the highest anchor not above q. Quality 70 lies between 60 and 80, so b is 20, and the
  // first luminance value is (10 + 16 * 10 + 6 * 10) / 20 = 11. Above 90 the upper end is quality
  // 100, where each value is 1.
  while (low < 4 && q >= kAnchorQualities[low + 1])
    ++low;
  const int lowQuality = kAnchorQualities[low];
  const int highQuality = low < 4 ? kAnchorQualities[low + 1] : 100;
  const int b = highQuality - lowQuality;
  for (int table = 0; table < 2; ++table) {
    uint16_t* out = table == 0 ? luminance : chrominance;
    for (int i = 0; i < 64; ++i) {
      const int lo = kAnchors[low][table][i];
      const int hi = low < 4 ? kAnchors[low + 1][table][i] : 1;
      const int value = (b / 2 + lo * (highQuality - q) + hi * (q - lowQuality)) / b;
      // Caps at the largest value a table with one-byte entries holds; the b / 2 above has already
      // rounded to the nearest whole number.
      out[i] = static_cast<uint16_t>(std::min(value, 255));
    }
  }
}

void WriteJPEGTables(JPEGRecordState* state, ScriptRecorder* recorder, int quality) {
  state->recorder = recorder;
  // The error handler and client data go in before jpeg_create_compress, which keeps these two
  // fields and clears the rest. For the same reason the destination is attached only after
  // creation.
  state->cinfo.err = jpeg_afx_error_exception(&state->error);
  state->cinfo.client_data = state;
  if (!JpegRunGuarded(&state->error, StepCreate, state))
    JpegThrowError(state->error);
  state->created = true;
  state->destination.init_destination = recorder_init_destination;
  state->destination.empty_output_buffer = recorder_empty_output_buffer;
  state->destination.term_destination = recorder_term_destination;
  state->cinfo.dest = &state->destination;

  TablesStep step{};
  step.state = state;
  step.quality = quality;
  step.classic = !recorder || recorder->version <= 8;
  if (!step.classic) {
    uint16_t luminance[64], chrominance[64];
    BuildQuantTables(quality, luminance, chrominance);
    // libjpeg takes its tables in natural order.
    for (int k = 0; k < 64; ++k) {
      // Undoes the zigzag order: position k = 2 belongs to natural position 8, so luminance[2]
      // goes to step.luminance[8].
      step.luminance[kZigzag[k]] = luminance[k];
      step.chrominance[kZigzag[k]] = chrominance[k];
    }
  }
  Run(state, StepTables, &step);
}

// Read once per image, so a change during an image does not mix the two kinds of row. It guards no
// other data, which is why relaxed order is enough.
void SetJPEGRowsFromPixels(bool on) { jpegRowsFromPixels.store(on, std::memory_order_relaxed); }

void WriteJPEGImage(JPEGRecordState* state, const SBitmapCore* bitmap, signed char roundUpWidth,
                    signed char deblockingMarker, const JPEGRowWait& beforeRow) {
  // libjpeg refuses an image without rows or columns, so an empty bitmap is encoded as at least 1
  // by 1.
  const int32_t width = std::max<int32_t>(bitmap->width, 1);
  const int32_t height = std::max<int32_t>(bitmap->height, 1);
  ImageStep step{};
  step.state = state;
  // A width of 5 becomes 6; an even width stays. In the copied rows the extra column takes the
  // pixel at width - 1.
  step.width = static_cast<JDIMENSION>(roundUpWidth && (width & 1) ? width + 1 : width);
  step.height = static_cast<JDIMENSION>(height);
  // 32-bit pixels are read straight from their rows, the same values
  // GetRGBPixel answers.
  const bool direct = bitmap->bits && bitmap->format == SBitmapCore::format32 && bitmap->width >= 1 &&
                      bitmap->height >= 1;
  // Where the width is the bitmap's own, libjpeg takes the 32-bit rows as
  // they are, without a copy; an added column needs the copy (the
  // reference path, SetJPEGRowsFromPixels(false)).
  step.direct = direct && jpegRowsFromPixels.load(std::memory_order_relaxed) && std::endian::native == std::endian::little &&
                step.width == static_cast<JDIMENSION>(bitmap->width);
  // Left empty for direct rows, whose pointer is replaced with the bitmap's own row before each
  // StepRow.
  std::vector<JSAMPLE> row(step.direct ? 0 : static_cast<size_t>(step.width) * 3);
  step.row = row.data();
  Run(state, StepStart, &step);
  if (deblockingMarker)
    Run(state, StepDeblockingMarker, &step);
  for (int32_t y = 0; y < height; ++y) {
    if (beforeRow)
      beforeRow(y);
    const uint8_t* in = direct ? bitmap->bits + static_cast<int64_t>(y) * bitmap->rowBytes : nullptr;
    if (step.direct) {
      // libjpeg only reads its input rows.
      step.row = const_cast<JSAMPLE*>(in);
    } else {
      for (JDIMENSION x = 0; x < step.width; ++x) {
        // An added column repeats the last one.
        const int32_t column = std::min<int32_t>(static_cast<int32_t>(x), width - 1);
        uint32_t pixel;
        if (in)
          std::memcpy(&pixel, in + static_cast<size_t>(column) * 4, 4);
        else
          pixel = bitmap->GetRGBPixel(column, y);
        // The pixel value holds alpha in its top byte, then red, green and blue. In little-endian
        // memory that is blue, green, red, alpha, the order StepStart names for direct rows, hence
        // the byte order test above.
        row[x * 3] = static_cast<JSAMPLE>((pixel >> 16) & 0xFF);
        row[x * 3 + 1] = static_cast<JSAMPLE>((pixel >> 8) & 0xFF);
        row[x * 3 + 2] = static_cast<JSAMPLE>(pixel & 0xFF);
      }
    }
    Run(state, StepRow, &step);
    Spin();
  }
  Run(state, StepFinish, &step);
}

// After this the next DefineBits builds a new state and writes another JPEGTables tag.
void ScriptRecorder::ReleaseJpegState() {
  delete jpegState;
  jpegState = nullptr;
}

void ScriptRecorder::DefineBits(unsigned short id, SBitmap* bitmap) {
  if (!jpegState) {
    // Held by the unique_ptr until the tag is finished: if writing the tables throws, the state is
    // freed and jpegState stays null.
    auto state = std::make_unique<JPEGRecordState>();
    StartTag(8, 1);  // JPEGTables
    // The quality is fixed here for all later DefineBits images; changing jpegQuality has no
    // effect on them until ReleaseJpegState. From SWF 9 this call writes nothing, so the
    // JPEGTables tag is empty and each image brings its own tables.
    WriteJPEGTables(state.get(), this, jpegQuality);
    FinishTag();
    jpegState = state.release();
  }
  StartTag(6, 1);
  PutWord(id);
  WriteJPEGImage(jpegState, bitmap, 1, jpegDeblocking ? 1 : 0);
  FinishTag();
}

void ScriptRecorder::DefineBitsJPEG(unsigned short id, SBitmap* bitmap, int quality, signed char allowAlpha,
                                    signed char deblockingMarker) {
  const bool alpha = allowAlpha && bitmap->transparent;
  StartTag(alpha ? 35 : 21, 1);
  PutWord(id);
  // With alpha, four bytes are reserved here for the length of the JPEG data, known only once it
  // has been encoded.
  const int offsetPos = GetPos();
  if (alpha)
    PutDWord(0);
  {
    // A state of its own lets the bitmap have its own quality without touching the shared one. In
    // SWF 8 and earlier the tag gets the tables datastream followed by the image; the compressor
    // is gone before the alpha plane starts.
    JPEGRecordState state;
    WriteJPEGTables(&state, this, quality);
    WriteJPEGImage(&state, bitmap, 0, deblockingMarker);
  }
  if (alpha) {
    const int endPos = GetPos();
    SetPos(offsetPos);
    // The length leaves out the field itself: reserved at 100 and ending at 1104, it is 1000. The
    // position must then return to the end, or the alpha plane would overwrite the JPEG data.
    PutDWord(static_cast<unsigned int>(endPos - offsetPos - 4));
    SetPos(endPos);
    DeflatePieces plane(this);
    std::vector<uint8_t> row(static_cast<size_t>(std::max<int32_t>(bitmap->width, 0)));
    for (int32_t y = 0; y < bitmap->height; ++y) {
      // One alpha byte per pixel with no row padding. The count matches the image because this
      // path encodes without rounding the width up.
      for (int32_t x = 0; x < bitmap->width; ++x)
        row[static_cast<size_t>(x)] = static_cast<uint8_t>(bitmap->GetRGBPixel(x, y) >> 24);
      plane.Add(row.data(), row.size());
    }
    plane.Finish();
  }
  FinishTag();
}

// Copies the data byte for byte and checks nothing, so the caller decides whether it is fit for
// the tag.
void ScriptRecorder::DefineBitsJPEGData(unsigned short id, const void* data, int length, signed char prefixMarkers) {
  StartTag(21, 1);
  PutWord(id);
  if (prefixMarkers) {
    static const unsigned char kMarkers[4] = {0xFF, 0xD9, 0xFF, 0xD8};  // EOI, SOI
    PutData(kMarkers, 4);
  }
  PutData(data, length);
  FinishTag();
}

LosslessBitmapData::LosslessBitmapData(const SBitmap* bitmap, bool allowAlpha) {
  if (!bitmap || !bitmap->bits)
    return;
  // Fewer than 8 bits per pixel go out as 8-bit indexes into the same table.
  source_ = bitmap;
  if (bitmap->format < SBitmapCore::format8) {
    if (!widened_.Create(SBitmapCore::format8, bitmap->width, bitmap->height, bitmap->colorTable))
      AfxThrowMemoryException();
    for (int32_t y = 0; y < bitmap->height; ++y) {
      uint8_t* out = widened_.bits + static_cast<int64_t>(y) * widened_.rowBytes;
      for (int32_t x = 0; x < bitmap->width; ++x)
        out[x] = static_cast<uint8_t>(bitmap->GetIndexPixel(x, y));
    }
    // Now points into this object itself, so a copy would refer to the other object's pixels.
    // Otherwise it points at the caller's bitmap, which must outlive this object.
    source_ = &widened_;
  }
  indexed_ = source_->format == SBitmapCore::format8;
  if (!indexed_ && source_->format != SBitmapCore::format32) {
    // A null source tells DefineBitsLossless to write no tag at all.
    source_ = nullptr;
    return;
  }
  alpha_ = allowAlpha && bitmap->transparent;
  // At least 1, because the tag stores the count minus one and 0 would wrap to 255. A bitmap
  // without a colour table, or with an empty one, thus gets a single all-zero entry.
  entries_ = indexed_ ? std::clamp(source_->colorTable ? source_->colorTable->n : 0, 1, 256) : 0;
  for (int i = 0; i < entries_; ++i) {
    SRGB c{};
    if (source_->colorTable && i < source_->colorTable->n)
      c = source_->colorTable->colors[i];
    uint8_t rgba[4];
    if (alpha_) {
      PremultipliedEntry(c, rgba);
    } else {
      rgba[0] = c.rgb.red;
      rgba[1] = c.rgb.green;
      rgba[2] = c.rgb.blue;
    }
    table_.insert(table_.end(), rgba, rgba + (alpha_ ? 4 : 3));
  }
}

int LosslessBitmapData::HeaderSize() const {
  // The long tag header, the id, the format and the size, the colour count.
  return 6 + 2 + 1 + 4 + (indexed_ ? 1 : 0);
}

void LosslessBitmapData::Row(int32_t y, uint8_t* row) const {
  // Rows keep the bitmap's stride (whole 32-bit words); 32-bit pixels go
  // out as the bytes alpha (reserved without alpha), red, green, blue. The
  // bitmap's own pixels are not touched.
  const uint8_t* in = source_->bits + static_cast<int64_t>(y) * source_->rowBytes;
  if (indexed_) {
    // Copies the whole stride, padding bytes included, so the stream holds RowSize() bytes for
    // each row.
    std::memcpy(row, in, RowSize());
    return;
  }
  // A pixel value of 0x80FF4020 leaves as the bytes 80 FF 40 20 on machines of either byte order.
  // Unlike table entries, these colours are not multiplied by alpha here.
  for (int32_t x = 0; x < source_->width; ++x) {
    uint32_t pixel;
    std::memcpy(&pixel, in + x * 4, 4);
    if constexpr (std::endian::native == std::endian::little) {
      // The four bytes, most significant first, in one store.
      pixel = __builtin_bswap32(pixel);
      std::memcpy(row + static_cast<size_t>(x) * 4, &pixel, 4);
    } else {
      row[static_cast<size_t>(x) * 4] = static_cast<uint8_t>(pixel >> 24);
      row[static_cast<size_t>(x) * 4 + 1] = static_cast<uint8_t>(pixel >> 16);
      row[static_cast<size_t>(x) * 4 + 2] = static_cast<uint8_t>(pixel >> 8);
      row[static_cast<size_t>(x) * 4 + 3] = static_cast<uint8_t>(pixel);
    }
  }
}

void ScriptRecorder::DefineBitsLossless(unsigned short id, SBitmap* bitmap, signed char allowAlpha) {
  // Prepared before the tag is opened, so neither an exception from the widening nor a missing
  // source leaves a started tag behind.
  const LosslessBitmapData data(bitmap, allowAlpha);
  const SBitmapCore* source = data.Source();
  if (!source)
    return;
  StartTag(data.TagCode(), 1);
  PutWord(id);
  PutByte(data.Indexed() ? 3 : 5);
  PutWord(static_cast<unsigned short>(source->width));
  PutWord(static_cast<unsigned short>(source->height));
  // Stored as the count minus one, so that 256 entries fit the byte as 255.
  if (data.Indexed())
    PutByte(static_cast<unsigned char>(data.Entries() - 1));

  // The colour table and the rows form one zlib stream, with the table first, so this starts only
  // after the uncompressed header fields are out.
  DeflatePieces pixels(this);
  if (data.Indexed())
    pixels.Add(data.Table().data(), data.Table().size());
  // One buffer serves all rows: Add returns only after deflate has taken in the whole row.
  std::vector<uint8_t> row(data.RowSize());
  for (int32_t y = 0; y < source->height; ++y) {
    data.Row(y, row.data());
    pixels.Add(row.data(), row.size());
  }
  // Writes the last compressed bytes, so it has to come before FinishTag closes the tag.
  pixels.Finish();
  FinishTag();
}
