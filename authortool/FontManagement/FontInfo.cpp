// Preview samples of fonts, their sizes at the five preview sizes and their
// bitmaps, cached per font key and kept from run to run in "fontinfo.txt".
#include "FontManagement/FontManager.h"

#include "Utility/FileReplace.h"
#include "FontManagement/GlyphPresence.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/CharMetrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>

namespace {

// Also the default of the file: FontInfoText leaves the sample out of a record that has this one,
// and ProcessFontInfoRecord fills it in before it reads the rest. A change here thus alters what
// files already written mean.
constexpr char16_t kSample[] = u"Sample";
// A record line, from "<" to ">", stays within this many bytes.
constexpr size_t kMaxLineBytes = 255;

struct ScriptSample {
    int script;
    const char16_t* text;
};

// Used without asking whether the font has the glyphs. A text may have up to 7 units, as
// CopySample cuts there; the one for script 7 uses all of them.
const ScriptSample kScriptSamples[] = {
    {1, u"\u6587\u5B57\u3082\u3058\u30E2\u30B8"},
    {2, u"\u5B57\u9AD4\u6A23\u5F0F"},
    {3, u"\uC11C\uCCB4\uACAC\uBCF8"},
    {4, u"\u0629\u0646\u064A\u0639"},
    {5, u"\u05D4\u05DE\u05D2\u05D5\u05D3"},
    {6, u"\u0394\u03B5\u03AF\u03B3\u03BC\u03B1"},
    {7, u"\u041E\u0431\u0440\u0430\u0437\u0435\u0446"},
    {25, u"\u5B57\u4F53\u6837\u5F0F"},
};

// Characters a sample made of a font's own glyphs may use.
bool SampleCharacter(uint32_t c)
{
    // The gaps keep out, among others, the space 32, the controls from 127 to 159, the ideographic
    // space 12288, the surrogates 55296 to 57343 and the byte order mark 65279, none of which
    // would show as a sample.
    return (c >= 33 && c <= 126) || (c >= 161 && c <= 8191) || (c >= 8224 && c <= 8286) ||
           (c >= 8304 && c <= 12287) || (c >= 12289 && c <= 55295) || (c >= 57344 && c <= 65278) ||
           (c >= 65281 && c <= 65534);
}

size_t Length(const char16_t* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// The target must hold 8 units: at most 7 are copied, and the terminator is written in each case.
void CopySample(const char16_t* from, char16_t* out)
{
    size_t n = 0;
    for (; n < 7 && from[n]; ++n)
        out[n] = from[n];
    out[n] = 0;
}

const std::array<float, 6> kIdentity{1, 0, 0, 1, 0, 0};

// The encoding takes UTF-16, so callers hand over char16_t text as bytes, two for each unit. Size
// 1 will do where just glyph numbers are wanted.
fontaro::FontInstanceRef Utf16Instance(const FRFontRef& font, float size)
{
    return fontaro::FontInstance::New(font, {size, 0, 0, size, 0, 0}, false,
                                      fontaro::Encoding::NewFromPreDefEncoding(fontaro::kEncodingUTF16));
}

// The ink box of outlines (control points included), offset by a pen.
class InkBounds : public fontaro::PathSink {
public:
    void MoveTo(float x, float y) override { Add(x, y); }
    void LineTo(float x, float y) override { Add(x, y); }
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3) override
    {
        Add(x1, y1);
        Add(x2, y2);
        Add(x3, y3);
    }
    void ClosePath() override {}
    float pen = 0;
    bool any = false;
    float left = 0, right = 0, top = 0, bottom = 0;

private:
    void Add(float x, float y)
    {
        x += pen;
        // The first point sets all four sides. Growing from the initial zeros would pull the
        // origin into the box: points at 3 and 5 give a left side of 3, not 0.
        if (!any) {
            left = right = x;
            top = bottom = y;
            any = true;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

int16_t Clamp16(double v)
{
    return int16_t(std::clamp(v, -32768.0, 32767.0));
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

void FontaroFontManager::SizeFontInfoRecords()
{
    // Throws away what is recorded and makes one blank record for each key from GetFirstKey up to
    // GetNextKey: 5 and 9 give four, for keys 5 to 8. Pointers from GetFontInfoRecord die with it,
    // and keys handed out later have no record until the next call.
    const uint32_t first = GetFirstKey(), next = GetNextKey();
    m_fontInfo.assign(next > first ? next - first : 0, FontInfoRec());
    m_recordKeyLimit = next;
}

FontaroFontManager::FontInfoRec* FontaroFontManager::GetFontInfoRecord(uint32_t key)
{
    const uint32_t first = GetFirstKey();
    if (key < first || key >= m_recordKeyLimit || key - first >= m_fontInfo.size())
        return nullptr;
    return &m_fontInfo[key - first];
}

// ---------------------------------------------------------------------------
// Samples and sizes

void FontaroFontManager::GetSampleString(uint32_t key, char16_t* out)
{
    out[0] = 0;
    if (key < GetFirstKey())
        return;
    FontInfoRec* record = GetFontInfoRecord(key);
    if (record && record->sample[0]) {
        CopySample(record->sample, out);
        return;
    }
    const FRFontRef font = GetFontStyleRefFromMenuID(key);
    if (!font)
        return;
    const int script = font->GetWritingScript();
    const char16_t* chosen = nullptr;
    for (const ScriptSample& s : kScriptSamples)
        if (s.script == script)
            chosen = s.text;
    // A script with a sample of its own comes first, then "Sample" if the font has all its
    // letters, then characters taken from the font.
    if (chosen) {
        CopySample(chosen, out);
    } else if (CheckSampleString(font, kSample)) {
        CopySample(kSample, out);
    } else {
        MakeSampleString(font, out);
    }
    // An empty result is not recorded, so the choice is made anew on the next call.
    if (out[0] && record)
        CopySample(out, record->sample);
}

bool FontaroFontManager::CheckSampleString(const FRFontRef& font, const char16_t* text) const
{
    if (!font || !text)
        return false;
    try {
        const uint32_t missing = font->GetNotdefGlyphID();
        const fontaro::FontInstanceRef instance = Utf16Instance(font, 1);
        const size_t length = Length(text);
        std::vector<uint32_t> glyphs;
        glyphs.reserve(length);
        instance->GetGlyphIDs(reinterpret_cast<const uint8_t*>(text), 2 * length, glyphs);
        if (glyphs.size() < length)
            return false;
        for (size_t i = 0; i < length; ++i)
            if (glyphs[i] == missing)
                return false;
        return true;
    } catch (...) {
        return false;
    }
}

void FontaroFontManager::MakeSampleString(const FRFontRef& font, char16_t* out) const
{
    // Up to six of the font's own characters, in code order.
    out[0] = 0;
    if (!font)
        return;
    try {
        const uint32_t missing = font->GetNotdefGlyphID();
        const fontaro::FontInstanceRef instance = Utf16Instance(font, 1);
        size_t count = 0;
        // Codes without a glyph are passed over, so a font with just "A" and "B" gives "AB" after
        // a walk to the end of the range. GetSampleString records the result for a key with a
        // record, which spares the next walk.
        for (uint32_t c = 33; c <= 65534 && count < 6; ++c) {
            if (!SampleCharacter(c))
                continue;
            const char16_t unit = char16_t(c);
            uint32_t glyph = 0;
            if (instance->GetGlyphID(reinterpret_cast<const uint8_t*>(&unit), 2, glyph) == 0 || glyph == missing)
                continue;
            out[count++] = unit;
            // The terminator moves along with each unit, so the text is whole even if the engine
            // throws in the next step.
            out[count] = 0;
        }
    } catch (...) {
        // What was collected stands.
    }
}

void FontaroFontManager::GetSampleSize(uint32_t key, int sizeIndex, int16_t& width, int16_t& height)
{
    if (key < GetFirstKey() || sizeIndex < 0 || sizeIndex > 4) {
        width = height = 0;
        return;
    }
    FontInfoRec* record = GetFontInfoRecord(key);
    // Width 0 marks a size not measured yet, so a sample without ink is measured again on each
    // call.
    if (record && record->widths[sizeIndex] != 0) {
        width = record->widths[sizeIndex];
        height = record->heights[sizeIndex];
        return;
    }
    char16_t sample[8];
    GetSampleString(key, sample);
    if (!sample[0])
        return;
    GetStringSize(key, CString(sample), sSampleFontSizes[sizeIndex], width, height, true);
    // Asked for again, not kept from above: the pointer goes into m_fontInfo and would dangle if
    // the records had been resized in between.
    if ((record = GetFontInfoRecord(key))) {
        record->widths[sizeIndex] = width;
        record->heights[sizeIndex] = height;
    }
}

void FontaroFontManager::GetStringSize(uint32_t key, const CString& text, int size, int16_t& width, int16_t& height,
                                       bool ignoreMissing)
{
    if (text.IsEmpty()) {
        width = height = 0;
        return;
    }
    // An estimate that stands when the key has no font or the engine throws before the ink is
    // measured: 6 units at size 20 give 120 by 20.
    width = Clamp16(double(size) * text.GetLength());
    height = Clamp16(size);
    const FRFontRef font = GetFontStyleRefFromMenuID(key);
    if (!font)
        return;
    try {
        const fontaro::FontInstanceRef instance = Utf16Instance(font, float(size));
        const std::u16string& s = text.Str();
        std::vector<uint32_t> glyphs;
        instance->GetGlyphIDs(reinterpret_cast<const uint8_t*>(s.data()), 2 * s.size(), glyphs);
        InkBounds ink;
        for (uint32_t glyph : glyphs) {
            instance->GetOutlines(glyph, ink);
            ink.pen += instance->GetWidth(glyph);
        }
        if (ink.any) {
            // Rounded outwards, so part of a pixel counts as a whole one: ink from -0.4 to 57.2
            // gives 58 - (-1) = 59.
            width = Clamp16(std::ceil(ink.right) - std::floor(ink.left));
            height = Clamp16(std::ceil(ink.bottom) - std::floor(ink.top));
        } else {
            width = height = 0;
        }
        // Each missing character adds a quarter of the size: two at size 20 make the text 10
        // wider.
        if (!ignoreMissing)
            if (const uint32_t n = CountNotDefGlyphs(font, text))
                width = Clamp16(double(width) + double(n) * size / 4);
    } catch (...) {
        // What was measured stands.
    }
}

uint32_t FontaroFontManager::CountNotDefGlyphs(const FRFontRef& font, const CString& text) const
{
    uint32_t count = 0;
    if (!font)
        return 0;
    try {
        const uint32_t missing = font->GetNotdefGlyphID();
        const fontaro::FontInstanceRef instance = Utf16Instance(font, 1);
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.Str().data());
        const size_t length = 2 * text.Str().size();
        for (size_t at = 0; at < length;) {
            uint32_t glyph = 0;
            const size_t taken = instance->GetGlyphID(bytes + at, length - at, glyph);
            // A unit the encoding takes nothing from is stepped over and not counted; without the
            // step the loop would never end.
            if (taken == 0) {
                at += 2;
                continue;
            }
            count += glyph == missing;
            at += taken;
        }
    } catch (...) {
        // The count so far.
    }
    return count;
}

// The reverse of CountNotDefGlyphs: it counts the codes that have a glyph, while the count passed
// in is in UTF-16 units.
int32_t FontaroFontManager::CountGlyphIDs(uint32_t key, const char16_t* text, int count)
{
    const FRFontRef font = GetFontStyleRefFromMenuID(key);
    if (!font || !text || count <= 0)
        return 0;
    int32_t found = 0;
    try {
        const uint32_t missing = font->GetNotdefGlyphID();
        const fontaro::FontInstanceRef instance = Utf16Instance(font, 1);
        const auto* bytes = reinterpret_cast<const uint8_t*>(text);
        const size_t length = 2 * size_t(count);
        for (size_t at = 0; at < length;) {
            uint32_t glyph = 0;
            const size_t taken = instance->GetGlyphID(bytes + at, length - at, glyph);
            if (taken == 0) {
                at += 2;
                continue;
            }
            found += glyph != missing;
            at += taken;
        }
    } catch (...) {
        // The count so far.
    }
    return found;
}

// Draws the sample as 32-bit pixels, top row first, and hands the array to the caller. Width,
// height and rowBytes mean something only when the result is not null.
std::unique_ptr<uint32_t[]> FontaroFontManager::GetSampleBits(uint32_t key, float size, const uint32_t palette[16],
                                                              int& rowBytes, int& width, int& height)
{
    try {
        char16_t sample[8];
        GetSampleString(key, sample);
        FRFontRef font = GetFontStyleRefFromMenuID(key);
        // Written as !(size > 0) so that a NaN is refused too.
        if (!font || !sample[0] || !(size > 0) || size > 1000)
            return nullptr;
        // Only the first character is tested, and the substitute font then draws the whole sample.
        // A result other than zero from GetChainFontName is taken to mean there is none.
        if (!FontaroHasGlyphID(font, false).HasGlyphID(sample, 1)) {
            // Drawn in the font that has the first character, if any.
            CharMetrics metrics;
            const CString ps = GetPSName(key);
            metrics.SetFontName(ps.GetString(), 12, 400, false, false, 0);
            CString chain;
            if (metrics.GetChainFontName(sample[0], chain))
                return nullptr;
            font = LookupFont(chain);
            if (!font)
                return nullptr;
        }
        const fontaro::FontInstanceRef instance = Utf16Instance(font, size);
        std::vector<uint32_t> glyphs;
        instance->GetGlyphIDs(reinterpret_cast<const uint8_t*>(sample), 2 * Length(sample), glyphs);
        // The glyph images side by side on one baseline.
        struct Placed {
            fontaro::GlyphImage image;
            int x;
        };
        std::vector<Placed> placed;
        float pen = 0;
        int left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();
        int top = std::numeric_limits<int>::min(), bottom = std::numeric_limits<int>::max();
        for (uint32_t glyph : glyphs) {
            Placed p;
            // The rounding is applied to the running sum, so it does not pile up: with widths of
            // 10.4 the third glyph stands at 21, from 20.8, not at 20.
            p.x = int(std::lround(pen));
            pen += instance->GetWidth(glyph);
            // The loop below reads one byte of coverage for each pixel, which a one-bit image does
            // not have. The pen has already moved, so a glyph skipped here leaves its space.
            if (!instance->GetTextImage(glyph, 0, p.image) || p.image.oneBit)
                continue;
            left = std::min(left, p.x + p.image.left);
            right = std::max(right, p.x + p.image.left + p.image.width);
            top = std::max(top, p.image.top);
            // Tops are measured upwards from the baseline, so a glyph reaches from top down to top
            // - height. Tops 12 and 9 with heights 12 and 11 give 12 and -2, a height of 14, and
            // the second glyph starts in row 3.
            bottom = std::min(bottom, p.image.top - p.image.height);
            placed.push_back(std::move(p));
        }
        // With nothing placed the four sides still hold their extreme start values, and the
        // subtractions below would overflow.
        if (placed.empty())
            return nullptr;
        width = right - left;
        height = top - bottom;
        rowBytes = width * 4;
        std::unique_ptr<uint32_t[]> pixels(new uint32_t[size_t(width) * size_t(height)]);
        std::vector<uint8_t> coverage(size_t(width) * size_t(height), 0);
        for (const Placed& p : placed)
            for (int row = 0; row < p.image.height; ++row)
                for (int column = 0; column < p.image.width; ++column) {
                    const int x = p.x + p.image.left + column - left;
                    const int y = top - p.image.top + row;
                    uint8_t& c = coverage[size_t(y) * size_t(width) + size_t(x)];
                    // Boxes of neighbouring glyphs can overlap; the larger coverage wins, so a
                    // blank edge does not wipe out ink already there.
                    c = std::max(c, p.image.pixels[size_t(row) * size_t(p.image.rowBytes) + size_t(column)]);
                }
        // The upper four bits pick one of the 16 palette entries: coverage 0 takes entry 0, 128
        // entry 8, 255 entry 15.
        for (size_t i = 0; i < coverage.size(); ++i)
            pixels[i] = palette[coverage[i] >> 4];
        return pixels;
    } catch (const std::bad_alloc&) {
        std::puts("BuildSampleBits threw std::bad_alloc");
    } catch (const fontaro::EngineException&) {
    } catch (...) {
        std::puts("BuildSampleBits threw dots");
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The file

CString FontaroFontManager::FontInfoPath()
{
    return SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig) + u"fontinfo.txt";
}

// Cuts the line in place, so it must be writable and end in a zero. A line whose font has no
// record is passed over. If an attribute is malformed the reading of the line ends there, and
// those before it stay.
void FontaroFontManager::ProcessFontInfoRecord(char* line)
{
    char* open = std::strchr(line, '<');
    if (!open)
        return;
    char* close = std::strchr(open, '>');
    if (!close)
        return;
    *close = 0;
    char* blank = std::strchr(open, ' ');
    if (!blank)
        return;
    *blank = 0;
    const uint32_t key = GetFontMenuID(QuickFindFont(open + 1, fontaro::kSelectorPostScript));
    FontInfoRec* record = key ? GetFontInfoRecord(key) : nullptr;
    if (!record)
        return;
    CopySample(kSample, record->sample);
    char* at = blank + 1;
    while (at < close) {
        while (*at == ' ')
            ++at;
        char* equals = std::strchr(at, '=');
        if (!equals)
            return;
        const std::string name(at, size_t(equals - at));
        char* quote = std::strchr(equals, '"');
        if (!quote)
            return;
        char* end = std::strchr(quote + 1, '"');
        if (!end)
            return;
        const std::string value(quote + 1, size_t(end - quote - 1));
        at = end + 1;
        if (name == "sample") {
            size_t units = 0;
            // Four hexadecimal digits make one unit: "00530061" is "Sa". At most 7 units are
            // taken. An empty value leaves an empty sample, and GetSampleString then chooses one.
            for (size_t i = 0; i + 4 <= value.size() && units < 7; i += 4) {
                unsigned short unit = 0;
                if (std::sscanf(value.c_str() + i, "%4hx", &unit) != 1)
                    break;
                record->sample[units++] = char16_t(unit);
            }
            record->sample[units] = 0;
        } else if (name == "widths" || name == "heights") {
            int16_t* into = name == "widths" ? record->widths : record->heights;
            // Starts from the present values, so a short list changes just its own places: "12,14"
            // sets the first two sizes.
            short v[5] = {into[0], into[1], into[2], into[3], into[4]};
            std::sscanf(value.c_str(), "%hd,%hd,%hd,%hd,%hd", &v[0], &v[1], &v[2], &v[3], &v[4]);
            for (int i = 0; i < 5; ++i)
                into[i] = v[i];
        }
    }
}

void FontaroFontManager::ProcessFontInfoText(std::string bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        // An empty line or one over the limit ends the reading, and so does a last line without a
        // newline; records read before it stay.
        const size_t feed = bytes.find('\n', at);
        if (feed == std::string::npos || feed == at || feed - at > kMaxLineBytes)
            break;
        bytes[feed] = 0;
        ProcessFontInfoRecord(bytes.data() + at);
        at = feed + 1;
    }
}

void FontaroFontManager::ReadFontInfoFile()
{
    if (!IsInstalled() || m_fontInfoRead)
        return;
    // The records must exist before the text is read, as ProcessFontInfoRecord finds its place
    // through GetFontInfoRecord.
    SizeFontInfoRecords();
    const std::filesystem::path path(FontInfoPath().ToUtf8());
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A file of the installed fonts' records stays far below this.
    if (!ec && size > 0 && size < (64u << 20)) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ProcessFontInfoText(std::move(bytes));
    }
    // Set even when there is no file, so the first run can write one: WriteFontInfoFile refuses
    // until then.
    m_fontInfoRead = true;
}

std::string FontaroFontManager::FontInfoText()
{
    std::string text;
    for (uint32_t key = GetFirstKey(); key < m_recordKeyLimit; ++key) {
        FontInfoRec* record = GetFontInfoRecord(key);
        if (!record || !GetFontStyleRefFromMenuID(key))
            continue;
        std::string line = "<";
        const CString ps = GetPSName(key);
        for (char16_t c : ps.Str())
            line.push_back(char(c & 0xFF));
        // A record without a sample is written with an empty one. Left out, it would come back as
        // the default "Sample".
        if (std::u16string(record->sample) != kSample) {
            line += " sample=\"";
            char digits[8];
            for (const char16_t* c = record->sample; *c; ++c) {
                std::snprintf(digits, sizeof digits, "%.4X", unsigned(*c));
                line += digits;
            }
            line += "\"";
        }
        char sizes[96];
        std::snprintf(sizes, sizeof sizes, " widths=\"%d,%d,%d,%d,%d\"", record->widths[0], record->widths[1],
                      record->widths[2], record->widths[3], record->widths[4]);
        line += sizes;
        std::snprintf(sizes, sizeof sizes, " heights=\"%d,%d,%d,%d,%d\"", record->heights[0], record->heights[1],
                      record->heights[2], record->heights[3], record->heights[4]);
        line += sizes;
        line += ">";
        // A record that could not be read back is not written.
        if (line.size() > kMaxLineBytes)
            continue;
        text += line;
        text += '\n';
    }
    return text;
}

bool FontaroFontManager::WriteFontInfoFile()
{
    // Before the file has been read the records lack what earlier runs measured, and writing them
    // would lose it.
    if (!IsInstalled() || !m_fontInfoRead)
        return false;
    return ReplaceFileWhole(FontInfoPath().ToUtf8(), FontInfoText());
}
