// A sound's waveform: one vertical line per pixel column from the smallest
// to the largest sample found around that column's place in the sound, with
// optional looping between an in and an out point. The envelope editor, the
// Timeline and the library preview draw sounds with it.
#pragma once

#include <cstdint>

#include "nubraui/drawbot/ColorRGBA.h"
#include "nubraui/drawbot/Drawbot.h"

class CAuthorSound;

namespace tarvel {

// Draws one channel of `sound` into `rect`: `firstChannel` picks the first
// (left) channel of a stereo sound, else the second; mono sounds ignore it.
// Positions and lengths count 44.1 kHz samples whatever the sound's rate.
// `colour` is 0x00BBGGRR (red in the low byte). The part from `start` to
// `loopOut` is drawn, then `loops` - 1 more passes of `loopIn` to `loopOut`
// (an out point not above 0, past the sound or not past the in point means
// the sound's end), at most one column per pixel of the width. Each
// `scaleShift` step halves the amplitude (0: full scale reaches the edge).
// A sound without samples shows "Sound not loaded" instead; null draws
// nothing. A compressed sound is decoded once for the whole drawing.
void DrawSound(nubraui::drawbot::Drawbot* surface, unsigned int colour, signed char firstChannel,
               const CAuthorSound* sound, nubraui::drawbot::RectT<float> rect, int samplesPerPixel, int start,
               int loopIn, int loopOut, int loops, int scaleShift);

// The smallest and largest value of the chosen channel over `window`
// frames around `centre` (the sound's own frames; every window / 10-th
// frame of a window of 10 or more), in 16-bit units and always taking in 0.
// Nothing is written when the window starts past the last frame.
// GetSampleMinMax reads stored samples (other bit depths and compressed
// sounds give 0, 0); GetSampleMinMaxC decodes a compressed sound (nothing
// written for a window under 2 frames either).
void GetSampleMinMax(const CAuthorSound* sound, signed char firstChannel, int centre, int window, int* min, int* max);
void GetSampleMinMaxC(const CAuthorSound* sound, signed char firstChannel, int centre, int window, int* min,
                      int* max);

// The 0x00BBGGRR form of a toolkit colour (each channel times 255,
// truncated) and back (opaque).
unsigned int ColourReference(const nubraui::drawbot::ColorRGBA& colour);
nubraui::drawbot::ColorRGBA ColourOfReference(unsigned int colour);

// The record a sound item's waveform is drawn from: its decompressed copy
// when that holds samples, else the sound as stored.
const CAuthorSound& SoundForDrawing(const CAuthorSound& cache, const CAuthorSound& stored);

} // namespace tarvel
