// Short videos for the encoder's tests, made through libavcodec, and what
// libavformat reads back from a file.
#pragma once

#include <string>

namespace sedrintest {

enum class Sound {
    kNone,
    kTone,     // a 440 Hz sine, AAC at 48 kHz in stereo, as long as the video
    kLateTone, // the same from half a second into the video
    kDamaged,  // an AAC stream of the video's length whose packets are noise
};

// `frames` frames of `width` by `height` at `rate` frames per second, MPEG-4
// Visual video in an MP4 file, each frame a different shade, with the sound asked for.
bool WriteSourceVideo(const std::string& path, int width, int height, int frames, int rate,
                      Sound sound = Sound::kNone);

// Appends a box of the XMP kind holding `packet` to the MP4 file at `path`
// (after its movie, where an editor leaves one): false when it cannot be
// written.
bool AppendXmpPacket(const std::string& path, const std::string& packet);

// An XMP packet of one track whose properties are `track` (such as
// "<dm:frameRate>f25</dm:frameRate>", or none) and whose markers are
// `markers` (rdf:li elements).
std::string XmpPacket(const std::string& track, const std::string& markers);

// Whether this machine's libavcodec has the encoder of this name.
bool HasEncoder(const std::string& name);

struct VideoFacts {
    bool read = false;
    std::string container;  // libavformat's name
    std::string codec;      // the video decoder's name
    int width = 0;
    int height = 0;
    double frameRate = 0;   // the stream's average rate
    int frames = 0;         // video packets counted
    std::string audioCodec; // the first sound stream's decoder name; empty: none
    int audioSampleRate = 0;
    int audioChannels = 0;
    double audioSeconds = 0; // the end of its last packet
};
VideoFacts ReadVideoFacts(const std::string& path);

} // namespace sedrintest
