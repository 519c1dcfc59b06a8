// Colour reduction of bit buffers: a 32-bit buffer becomes an 8-bit palette
// image of at most 255 colours, chosen by median cut over the image's
// distinct colours, each pixel mapped to its colour's entry plainly, with
// Floyd-Steinberg error diffusion or with the serpentine damped dither.
//
// Colours are 32-bit values 0xAARRGGBB; the conversion first turns
// premultiplied colours into straight ones. The nearest entry of a colour
// that is not in the image is found over all 256 entries of the palette
// (those past its count are transparent black).
#pragma once

#include <cstdint>

class CBitBuffer;
union SRGB;

namespace BitBufferColorConversion {

// Dither modes.
enum : int { kDitherNone = 0, kDitherFloydSteinberg = 1, kDitherBexley = 2 };

// Large images are cut into bands of rows that run on worker threads beside
// the caller, by the processor count (0: the machine's). Floyd-Steinberg
// runs as classic error diffusion on one processor and row-interleaved on
// more (each row waits for the one above it); its result does not depend
// on how many processors take part beyond one.

// Reduces a 32-bit buffer with pixels to `depth` bits (only 8 is taken),
// in place: the buffer becomes 8-bit with a palette computed from its
// pixels, in which `key` keeps an exact entry when the image holds it.
// False, the buffer left as it was, for another depth, another format, no
// pixels or no memory.
bool ConvertBitBuffer(CBitBuffer& buffer, int depth, const SRGB& key, int dither, unsigned processors = 0);

// The same against the colour table the buffer already carries (set with
// SetColorTable before), without gathering colours: a pixel takes the entry
// nearest to its colour with the low four bits of each channel cleared.
bool ConvertBitBufferForPreciseColor(CBitBuffer& buffer, int depth, const SRGB& key, int dither,
                                     unsigned processors = 0);

// Writes the indexes of a 32-bit `source` into an 8-bit `target` of the
// same size with the target's colour table; the source is not changed.
bool ConvertBitBuffer(CBitBuffer& source, CBitBuffer& target, int dither, unsigned processors = 0);

}  // namespace BitBufferColorConversion
