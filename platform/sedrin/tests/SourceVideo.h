// Short videos for the encoder's tests, made through libavcodec, and what
// libavformat reads back from a file.
#pragma once

#include <string>

namespace sedrintest {

// `frames` frames of `width` by `height` at `rate` frames per second, MPEG-4
// Visual video in an MP4 file, each frame a different shade.
bool WriteSourceVideo(const std::string& path, int width, int height, int frames, int rate);

struct VideoFacts {
    bool read = false;
    std::string container;  // libavformat's name
    std::string codec;      // the video decoder's name
    int width = 0;
    int height = 0;
    double frameRate = 0;   // the stream's average rate
    int frames = 0;         // video packets counted
};
VideoFacts ReadVideoFacts(const std::string& path);

} // namespace sedrintest
