// The encoder's presets: named settings for one output (container, video
// codec, frame size, bit rate, frame rate), read from a preset file of
// blocks like
//
//   [FLV 320x240, 15 fps]
//   uuid = 6B1F0C2A-3D4E-4F50-8A61-7B2C3D4E5F60
//   group = FLV
//   container = flv
//   codec = flv
//   size = 320x240
//   bitrate = 400
//   framerate = 15
//
// and, for the sound, an optional
//
//   audiobitrate = 96
//
// Lines starting with '#' or ';' and blank lines are skipped. Every other key
// is required once per block; the bit rates are in kilobits per second.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sedrin {

struct Preset {
    std::string name;
    std::string uuid;       // 8-4-4-4-12 hexadecimal digits
    std::string group;      // the target format group callers ask for ("FLV")
    std::string container;  // "flv" or "mp4"
    std::string codec;      // the video encoder's name ("flv", "mpeg4", "libx264")
    // The picture's size; both 0 ("size = source" in a preset file): the
    // source's own, made even.
    int width = 0;
    int height = 0;
    int bitRateKbps = 0;
    double frameRate = 0;
    int audioBitRateKbps = 0;  // 0: the encoder's usual rate for its kind of sound
};

struct PresetFile {
    std::vector<Preset> presets;
    // Empty when the text was read; else the first fault, with its line.
    std::string error;
};

// Reads a preset file's text. A fault anywhere rejects the whole file.
PresetFile ParsePresets(const std::string& text);
// Reads a preset file from disk (at most 1 MiB).
PresetFile LoadPresetFile(const std::string& path);

// The presets of a group (letter case ignored) whose encoder and container
// this machine has, in file order.
std::vector<Preset> UsablePresets(const std::vector<Preset>& presets, const std::string& group);
// The preset with this name, if any.
std::optional<Preset> FindPreset(const std::vector<Preset>& presets, const std::string& name);

} // namespace sedrin
