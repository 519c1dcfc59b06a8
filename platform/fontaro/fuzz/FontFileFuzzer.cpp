// Reads untrusted bytes as a font file, as the engine reads an installed
// one: the first byte chooses the face index (bit 0), vertical writing
// (bit 1) and the encoding (bits 2 and 3: the font's own, Mac OS Roman,
// UTF-16 or glyph names), the rest is the file. The face is described,
// then an instance of it maps characters to glyphs and measures, outlines,
// kerns and draws every glyph it reaches (and one past the last).
#include "fontaro/Fontaro.h"
#include "fontaro/src/Fontaro_p.h"
#include "testing/FuzzTarget.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the outline's commands; every point must be a number.
class Outline : public fontaro::PathSink
{
public:
    void MoveTo(float x, float y) override { Point(x, y); }
    void LineTo(float x, float y) override { Point(x, y); }
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3) override
    {
        Point(x1, y1);
        Point(x2, y2);
        Point(x3, y3);
    }
    void ClosePath() override { ++commands; }
    int commands = 0;

private:
    void Point(float x, float y)
    {
        if (x != x || y != y)
            std::abort();
        ++commands;
    }
};

fontaro::EncodingRef EncodingOf(int choice)
{
    switch (choice) {
    case 1: return fontaro::Encoding::NewFromPreDefEncoding(fontaro::kEncodingMacRoman);
    case 2: return fontaro::Encoding::NewFromPreDefEncoding(fontaro::kEncodingUTF16);
    case 3: {
        std::array<std::string, 256> names;
        names['A'] = "A";
        names['B'] = "B";
        names['a'] = "a";
        names[' '] = "space";
        return fontaro::Encoding::NewFromGlyphNames(names);
    }
    default: return fontaro::Encoding::NewFromPreDefEncoding(fontaro::kEncodingFontBuiltIn);
    }
}

} // namespace

KESTO_FUZZ_TARGET(fontaro_font_file_fuzzer)(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/kesto-font-fuzz-" + std::to_string(::getpid()) + ".font";
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    auto face = std::make_shared<fontaro::FaceData>();
    if (fontaro::ReadFaceData(path, options & 1, *face)) {
        const fontaro::FontRef font = fontaro::MakeFace(face);
        const std::array<float, 6> matrix{12.0f, 0.0f, 0.0f, 12.0f, 0.0f, 0.0f};
        const fontaro::FontInstanceRef instance =
            fontaro::FontInstance::New(font, matrix, (options & 2) != 0, EncodingOf((options >> 2) & 3));
        if (instance) {
            static const uint8_t text[] = {'A', 0, 'B', 0, 'a', ' ', 0xC4, 0x80, 0xFF, 0xFE};
            std::vector<uint32_t> glyphs;
            instance->GetGlyphIDs(text, sizeof text, glyphs);
            for (uint32_t glyph = 0; glyph < std::min<uint32_t>(face->numGlyphs, 8); ++glyph)
                glyphs.push_back(glyph);
            glyphs.push_back(face->numGlyphs);
            // A glyph the face does not have raises the engine's error.
            for (uint32_t glyph : glyphs) {
                try {
                    instance->GetWidth(glyph);
                    Outline outline;
                    instance->GetOutlines(glyph, outline);
                    fontaro::GlyphImage image;
                    if (instance->GetTextImage(glyph, 0, image) &&
                        image.pixels.size() < static_cast<size_t>(image.rowBytes) * static_cast<size_t>(image.height))
                        std::abort();
                } catch (const fontaro::EngineException&) {
                }
            }
            instance->GetKerning(U'A', U'B');
            instance->GetKerning(U'B', U'A');
        }
    }
    std::remove(path.c_str());
    return 0;
}
