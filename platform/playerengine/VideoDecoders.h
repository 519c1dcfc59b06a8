// The video decoders of embedded video, asked only for the size of a frame:
// the Spark (H.263 picture header) decoder and the VP6 decoder (key frame
// header). Frames stay compressed; nothing is decoded into pixels.
#pragma once

#include <cstddef>
#include <cstdint>

struct VideoDecompressor;

// Spark: a decoder for frames up to the given size.
VideoDecompressor* DecompressOpen(int maxWidth, int maxHeight);
// The width and height of a Spark frame's picture header; false (and 0 x 0)
// when the data starts with no picture header.
bool DecompressGetFrameAttributes(VideoDecompressor* decoder, const uint8_t* data, size_t size, int& width,
                                  int& height);
void DecompressClose(VideoDecompressor* decoder);

// VP6: the coded size (16 pixels per macroblock) of a key frame; false (and
// 0 x 0) for an inter frame or a header cut short.
VideoDecompressor* DecompressVP6Open();
bool DecompressVP6GetFrameAttributes(VideoDecompressor* decoder, const uint8_t* data, size_t size, int& width,
                                     int& height);
void DecompressVP6Close(VideoDecompressor* decoder);
