// The SWF dumper's parser object: one instance serves one dump. It holds the
// whole uncompressed movie in memory, walks its tags and writes each as one
// element of the dump.
//
// Positions are offsets into the uncompressed movie, header included. They are
// kept in 64 bits so that a tag length from the file can never wrap them; reads
// at or past the end of the data yield zeros and never touch memory outside it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace swfdumplib {

// Rectangle in twips.
struct SRECT {
    int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// a, b, c, d in 16.16 fixed point; tx, ty in twips.
struct MATRIX {
    int32_t a = 0x10000, b = 0, c = 0, d = 0x10000;
    int32_t tx = 0, ty = 0;
};

// Colour transform: multipliers (256 is 1.0) and addends.
struct CXFORM {
    int16_t aa = 256, ab = 0, ra = 256, rb = 0, ga = 256, gb = 0, ba = 256, bb = 0;
};

struct CompressInfo;

class CInputScript {
public:
    CInputScript();
    ~CInputScript();
    CInputScript(const CInputScript&) = delete;
    CInputScript& operator=(const CInputScript&) = delete;

    // One dump of a movie file, to outputPath or (when null) the standard output.
    bool ParseFile(char const* inputPath, char const* outputPath);
    // One dump of a movie already in memory, to an open stream (not closed).
    bool ParseMemory(const uint8_t* bytes, size_t size, FILE* out);

    void ParseTags(signed char isSprite, unsigned depth);
    unsigned GetTag();

    // Reader steps.
    void ResetBits() { bitCount = 0; bitBuffer = 0; }
    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    uint32_t ReadBits(int n);
    int32_t ReadSignedBits(int n);
    // Reads a NUL-terminated string and returns the text that is printed: the
    // stored bytes, or a copy with each ESC shown as the marker <ESC>.
    std::string_view ReadCString();
    // The same read, returning the bytes as stored.
    std::string_view ReadCStringRaw();

    // Shared records (they print nothing).
    void GetRect(SRECT* r);
    void GetMatrix(MATRIX* m);
    void GetCxform(CXFORM* cx, signed char hasAlpha);
    uint32_t GetColor(signed char hasAlpha);
    uint32_t GetEncodedU32();

    // Shared print blocks.
    void PrintMatrix(const MATRIX& m, const char* indent);
    // A rectangle in pixels: its corner and size.
    void PrintRect(const SRECT& r, const char* indent);
    void PrintCxform(const CXFORM& cx, const char* indent);

    void ParseShowFrame(char* indent, unsigned frameIndex);

    // Display list and control tags.
    void ParsePlaceObject(char* indent);
    void ParsePlaceObject2(char* indent);
    void ParsePlaceObject3(char* indent, int form);
    void ParseStartSound(char* indent);
    void ParseStartSound2(char* indent);
    void ParseFileAttributes();
    void ParseDefineDeviceVideo();

    // Action records.
    void ParseDoAction(char* indent, signed char isTag, signed char isInit);

    // Buttons, assets, bytecode, binary data, scenes and metadata.
    void ParseButtonRecord(char* indent, unsigned flags, signed char hasCxform);
    void ParseDefineButton(char* indent);
    void ParseDefineButton2(char* indent);
    void ParseDefineButtonCxform(char* indent);
    void ParseDefineScalingGrid(char* indent);
    void ParseExportAssets(char* indent);
    void ParseImportAssets(char* indent);
    void ParseImportAssets2(char* indent);
    void ParseSymbolClass(char* indent);
    void ParseDoABC2(char* indent);
    void ExtractABC();
    void ParseDefineBinaryData(char* indent);
    void ExtractBinaryData();
    void ParseDefineSceneAndFrameLabelData(char* indent);
    void ParseMetadata(char* indent);

    // Shapes, morph shapes and bitmaps.
    void ParseDefineShape(char* indent, bool hasAlpha);
    void DoParseDefineShape4(char* indent, bool hasFlagsByte);
    void ParseShapeStyle(char* indent, bool hasAlpha, bool extendedLineStyles);
    bool ParseShapeRecord(char* indent, int32_t& x, int32_t& y, bool hasAlpha);
    void ParseDefineMorphShape(char* indent, int variant);
    void S_DumpImageGuts(char* indent);
    void ParseDefineBitsLosslessGuts(char* indent, bool hasAlpha);

    // Fonts and text.
    void ParseDefineFont(char* indent);
    void ParseDefineFontInfo(char* indent, bool isInfo2);
    void ParseDefineFont2_3(char* indent, bool isFont3);
    void ParseDefineFont4(char* indent);
    void DumpHexBytes(int64_t count);
    void ParseDefineFontAlignZones(char* indent);
    void ParseDefineFontName(char* indent);
    void ParseDefineText(char* indent);
    bool ParseTextRecord(char* indent, int glyphBits, int advanceBits);
    void ParseDefineEditText(char* indent);

    // Sounds.
    void ParseDefineSound(char* indent);
    void ParseDefineButtonSound(char* indent);
    void ParseSoundStreamHead2(char* indent, bool isHead2);
    void ParseSoundStreamBlock(char* indent);
    void DecodeMp3Headers(char* indent, int64_t count);
    void AdpcmDecompress(int64_t count, bool stereo, bool sixteenBit, int16_t* output);

    // Data and reader state.
    std::vector<uint8_t> data;           // the uncompressed movie, header included
    std::vector<uint8_t> compressedBody; // compressed movies only
    uint64_t position = 0;
    uint32_t fileLength = 0;             // the header's length field
    uint64_t firstTagPosition = 0;
    uint16_t version = 0;
    std::unique_ptr<std::string> baseName; // null when the input does not end in ".swf"
    int32_t bitCount = 0;
    uint32_t bitBuffer = 0;
    uint64_t tagStart = 0;
    uint64_t tagEnd = 0;
    uint32_t tagLength = 0;
    int32_t fillBits = 0;
    int32_t lineBits = 0;

    // Options.
    int32_t optFullTagData = 0;
    int32_t optImageData = 0;
    int32_t optSoundData = 0;
    int32_t optBrief = 0;
    int32_t optOffsets = 0;
    bool optExtractAbc = false;
    bool optExtractBinary = false;
    bool optSuppressMetadata = false;

    FILE* output = nullptr;
    std::unique_ptr<CompressInfo> compress;

    // Glyph count of each DefineFont by font id; one entry for every 16-bit id.
    std::vector<int32_t> fontGlyphCounts;
    std::array<char, 1024> escapeBuffer{};

    uint32_t adpcmSampleCounter = 0;
    int32_t streamFormat = 0;
    int32_t streamSampleBits = 0;
    int32_t streamStereo = 0;
    uint16_t streamSamplesPerFrame = 0;
    uint16_t lastFontGlyphCount = 0;

    uint32_t spriteCount = 0;
    uint32_t shapeCount = 0;
    uint32_t buttonCount = 0;
    uint32_t placeObjectCount = 0;
    uint32_t initActionCount = 0;
    uint64_t metadataSize = 0;

    // Deepest DefineSprite nesting that is walked; deeper ones are reported.
    static constexpr unsigned kMaxSpriteDepth = 64;

private:
    bool DumpMovie(std::vector<uint8_t>&& movie);
    void CloseOutput();
    void FreeBuffers();
    uint64_t DataEnd() const { return data.size(); }
    bool AtDataEnd() const { return position >= data.size(); }
    // True while a counted list of the current tag still has bytes to read.
    bool InTag() const { return position < tagEnd && position < data.size(); }
    bool Has(uint64_t n) const { return position <= data.size() && data.size() - position >= n; }
    // The fields a place-object tag of either form shares (move, matrix,
    // colour transform, ratio, instance name, clip depth), as `flags` has them.
    void WritePlaceFields(unsigned flags, char* indent);
    void WriteClipActions(char* indent);
    void PrintStyleGradient(char* indent, bool hasAlpha, unsigned type, bool inLineStyle);
    // The fill of a fill style, or of a line style's fill, of fill type `type`
    // (gradient, bitmap or solid).
    void PrintStyleFill(char* indent, bool hasAlpha, unsigned type, bool inLineStyle);
    void PrintShapeRecords(char* indent, bool hasAlpha, bool boundedByTag);
    void PrintSoundInfoAttributes();
    void ExtractTo(bool abc);

    bool bitsPastEnd = false; // the bit reader has supplied zero bits past the data
    bool ownsOutput = false;
    bool extendedShapeStyles = false; // new styles read in the LINESTYLE2 form
    uint64_t tagLoopEnd = 0; // where the current sprite's own data ends
};

} // namespace swfdumplib
