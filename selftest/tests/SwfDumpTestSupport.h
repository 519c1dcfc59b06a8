// Helpers of the SWF dumper tests: fixtures from hex text, running a dump
// through the command-line entry point, and checking that a dump is XML.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace swfdumptest {

// Bytes from hex text; blanks, line breaks and '|' separators are ignored.
std::vector<uint8_t> FromHex(const std::string& hex);

// One tag in hex: its header (short or, with forceLong, long form) and body.
std::string Tag(unsigned code, const std::string& bodyHex, bool forceLong = false);

// An uncompressed movie: header with the right length, an empty frame
// rectangle, 24 fps, 1 frame, then the tags given in hex (the End tag is
// appended).
std::vector<uint8_t> Movie(unsigned version, const std::string& tagsHex);

// A scratch folder for this test under KESTO_TEST_ROOT (or the temporary folder).
std::string ScratchDir();

// Writes the movie to a file named `fileName` in the scratch folder, runs
// SwfDump with the options, the movie and an output file, and returns the dump.
std::string Dump(const std::vector<uint8_t>& movie, const std::vector<std::string>& options,
                 const std::string& fileName = "movie.swf");

// The text of the dump of a movie made by Movie(): banner, root element,
// tags, End tag and statistics.
std::string Expected(unsigned version, size_t fileSize, const std::string& tags, unsigned sprites = 0,
                     unsigned shapes = 0, unsigned buttons = 0, unsigned placeObjects = 0, unsigned initActions = 0);

extern const char* const kBanner;

// Empty when the text is well-formed XML, otherwise libxml2's first message.
std::string XmlProblem(const std::string& text);

} // namespace swfdumptest
