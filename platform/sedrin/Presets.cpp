/*
 * Turns the text of a preset file into checked Preset values and picks among them. LoadPresetFile
 * reads the bytes and hands them to ParsePresets, which walks the lines, gathers one block at a
 * time and passes its values through small strict parsers; a block joins the result only once
 * Finish has found its required keys. The first fault drops what was gathered, so a caller gets
 * either the full list or an error. UsablePresets then narrows a list to what the linked FFmpeg
 * libraries offer, and FindPreset looks up one name.
 */
#include "sedrin/Presets.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace sedrin {

namespace {

constexpr size_t kMaxPresetFile = 1 << 20;
constexpr int kMaxSide = 4096;

// Also takes off the '\r' that getline leaves on files with CRLF line ends. The cast to unsigned
// char matters because std::isspace is undefined for negative char values, which UTF-8 bytes can
// be. Text of white space alone gives an empty string.
std::string Trim(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Checks the shape only: 36 characters, dashes at offsets 8, 13, 18 and 23, hexadecimal digits of
// either case elsewhere.
bool IsUuid(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

bool ParseInt(const std::string& text, int low, int high, int& out)
{
    // Nine digits at most keep the value under 1,000,000,000, which fits even a 32-bit long, so
    // strtol cannot overflow. Signs and spaces fail the digit test below; leading zeros pass, so
    // "0400" reads as 400.
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value < low || value > high)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool ParseRate(const std::string& text, double& out)
{
    // Limiting the characters keeps out what strtod would otherwise take: signs, exponents,
    // hexadecimal, "inf" and "nan".
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // The end pointer catches text that is only partly a number: "1.2.3" stops at the second dot,
    // and "." converts nothing.
    if (errno != 0 || end != text.c_str() + text.size() || !(value >= 1 && value <= 120))
        return false;
    out = value;
    return true;
}

// Even sides: the encoders take 4:2:0 pictures.
bool ParseSize(const std::string& text, int& width, int& height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    // Splitting at the first 'x' leaves a second one in the height, where ParseInt refuses it:
    // "320x240x2" fails on "240x2". The width may already be stored when the height fails, so the
    // outputs count only when the answer is true.
    return ParseInt(text.substr(0, x), 16, kMaxSide, width) && ParseInt(text.substr(x + 1), 16, kMaxSide, height) &&
           width % 2 == 0 && height % 2 == 0;
}

// Whole UTF-8 sequences, none overlong, no surrogate, nothing past U+10FFFF:
// names and groups are shown and sent on as Unicode text, and one that did
// not decode would come back changed and match no preset.
bool IsUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The lead byte gives the sequence length. C0 and C1 could only begin overlong forms and
        // F5 and above would pass U+10FFFF, so they get 0, as does a stray continuation byte.
        const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                              : lead >= 0xF0 && lead <= 0xF4                                 ? 4
                                                                                             : 0;
        if (length == 0 || i + length > text.size())
            return false;
        // Keeps the lead's payload bits: 5, 4 or 3 for lengths 2, 3 and 4. For C3 A9 this gives 3,
        // and the loop makes (3 << 6) | 0x29 = 0xE9.
        uint32_t code = lead & (0xFF >> (length + 1));
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong three and four byte forms show only in the decoded value: E0 80 80 decodes to
        // 0, below 0x800. Two byte forms need no check here, since leads start at C2.
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

std::string LineError(int line, const std::string& what)
{
    return "line " + std::to_string(line) + ": " + what;
}

// The preset being read. The line is that of its "[name]" header, and the seen keys serve both to
// refuse a repeated key and to find a missing one.
struct Block {
    Preset preset;
    int line = 0;
    std::map<std::string, bool> seen;
};

// Runs when a block ends, at the next header or at the end of the text, since only then is a
// missing key certain. The audio bit rate is optional and so not listed. Answers an empty string
// when the block is complete.
std::string Finish(const Block& block)
{
    for (const char* key : {"uuid", "group", "container", "codec", "size", "bitrate", "framerate"})
        if (!block.seen.count(key))
            return LineError(block.line, "the preset \"" + block.preset.name + "\" has no " + key);
    return {};
}

} // namespace

PresetFile ParsePresets(const std::string& text)
{
    PresetFile file;
    if (text.size() > kMaxPresetFile) {
        file.error = "the preset file is larger than 1 MiB";
        return file;
    }
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    std::optional<Block> block;
    // Every fault found in the loop or after it leaves through here, so presets already gathered
    // never go out beside an error.
    const auto fail = [&](const std::string& error) {
        file.presets.clear();
        file.error = error;
        return file;
    };
    while (std::getline(in, raw)) {
        ++number;
        // Text editors may begin a UTF-8 file with a byte order mark.
        if (number == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0)
            raw.erase(0, 3);
        if (raw.find('\0') != std::string::npos)
            return fail(LineError(number, "a NUL byte"));
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                return fail(LineError(number, "a preset name needs its closing ']'"));
            // The previous block must be closed and stored before the new one replaces it; the
            // search for a second preset of the same name below also relies on it being in the
            // list.
            if (block) {
                if (std::string error = Finish(*block); !error.empty())
                    return fail(error);
                file.presets.push_back(block->preset);
            }
            block.emplace();
            block->line = number;
            // The length cannot wrap below zero: a lone "[" has already failed the test for a
            // closing ']', so the line holds at least two characters. "[]" gives an empty name,
            // refused next.
            block->preset.name = Trim(line.substr(1, line.size() - 2));
            const std::string& name = block->preset.name;
            if (name.empty())
                return fail(LineError(number, "an empty preset name"));
            if (!IsUtf8(name))
                return fail(LineError(number, "a preset name must be UTF-8 text"));
            // The names travel joined by ':' after an identifier and '#',
            // inside a quoted script text.
            for (unsigned char c : name)
                if (c < 0x20 || c == 0x7F || c == ':')
                    return fail(LineError(number, "a preset name may not hold ':' or control characters"));
            for (const Preset& earlier : file.presets)
                if (earlier.name == name)
                    return fail(LineError(number, "a second preset named \"" + name + "\""));
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            return fail(LineError(number, "expected \"key = value\" or \"[preset name]\""));
        if (!block)
            return fail(LineError(number, "a setting before the first preset name"));
        const std::string key = Lower(Trim(line.substr(0, equals)));
        // Only the first '=' splits the line, so a later one stays in the value.
        const std::string value = Trim(line.substr(equals + 1));
        if (block->seen.count(key))
            return fail(LineError(number, "\"" + key + "\" given twice"));
        block->seen[key] = true;
        Preset& preset = block->preset;
        if (key == "uuid") {
            if (!IsUuid(value))
                return fail(LineError(number, "the uuid must be 8-4-4-4-12 hexadecimal digits"));
            preset.uuid = value;
        } else if (key == "group") {
            if (value.empty() || value.find_first_of(":#'\"\\") != std::string::npos || !IsUtf8(value) ||
                std::any_of(value.begin(), value.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
                return fail(LineError(number, "a group name is plain text"));
            preset.group = value;
        } else if (key == "container") {
            // Stored in lower case, so "FLV" is accepted and later comparisons and the format
            // lookup see "flv".
            preset.container = Lower(value);
            if (preset.container != "flv" && preset.container != "mp4")
                return fail(LineError(number, "the container is flv or mp4"));
        } else if (key == "codec") {
            // Unlike the container, the codec is not lowered: "LibX264" is refused.
            if (value.empty() || value.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
                return fail(LineError(number, "a codec is an encoder name such as flv or libx264"));
            preset.codec = value;
        } else if (key == "size") {
            // Zero for both sides stands for the source's own size. ParseSize cannot produce it,
            // as its lowest side is 16.
            if (value == "source") {
                preset.width = preset.height = 0;
            } else if (!ParseSize(value, preset.width, preset.height)) {
                return fail(LineError(number, "the size is WIDTHxHEIGHT, even, from 16 to 4096, or source"));
            }
        } else if (key == "bitrate") {
            if (!ParseInt(value, 16, 100000, preset.bitRateKbps))
                return fail(LineError(number, "the bit rate is whole kilobits per second from 16 to 100000"));
        } else if (key == "audiobitrate") {
            if (!ParseInt(value, 8, 320, preset.audioBitRateKbps))
                return fail(LineError(number, "the audio bit rate is whole kilobits per second from 8 to 320"));
        } else if (key == "framerate") {
            if (!ParseRate(value, preset.frameRate))
                return fail(LineError(number, "the frame rate is a number from 1 to 120"));
        } else {
            return fail(LineError(number, "an unknown key \"" + key + "\""));
        }
    }
    if (block) {
        if (std::string error = Finish(*block); !error.empty())
            return fail(error);
        file.presets.push_back(block->preset);
    }
    // Reached by empty text or text of comments alone, which breaks no rule line by line.
    if (file.presets.empty())
        return fail("the preset file holds no preset");
    return file;
}

PresetFile LoadPresetFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        PresetFile file;
        file.error = "the preset file " + path + " cannot be opened";
        return file;
    }
    std::string text;
    // One byte more than the limit is asked for, so that a larger file arrives as 1,048,577 bytes
    // and ParsePresets refuses it, without the whole file being read. A shorter file ends the read
    // early, and gcount gives the real length.
    text.resize(kMaxPresetFile + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    PresetFile file = ParsePresets(text);
    if (!file.error.empty())
        file.error = path + ", " + file.error;
    return file;
}

// Both lookups ask the FFmpeg libraries in use, so the same file can yield different lists on
// different machines. File order matters to StandAlone::Encode, which takes the first entry when
// no preset is named.
std::vector<Preset> UsablePresets(const std::vector<Preset>& presets, const std::string& group)
{
    std::vector<Preset> usable;
    for (const Preset& preset : presets)
        if (Lower(preset.group) == Lower(group) && avcodec_find_encoder_by_name(preset.codec.c_str()) &&
            av_guess_format(preset.container.c_str(), nullptr, nullptr))
            usable.push_back(preset);
    return usable;
}

// The match is exact, letter case included. ParsePresets refuses repeated names, so in a list it
// made at most one preset can match. The answer is a copy, independent of the list.
std::optional<Preset> FindPreset(const std::vector<Preset>& presets, const std::string& name)
{
    for (const Preset& preset : presets)
        if (preset.name == name)
            return preset;
    return std::nullopt;
}

} // namespace sedrin
