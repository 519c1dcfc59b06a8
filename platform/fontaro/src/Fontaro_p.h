// Inside the engine: the face description the set reads once per face, the
// FreeType library and the text helpers the parts share.
#pragma once

#include "fontaro/Fontaro.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>
#include <string>
#include <string_view>

namespace fontaro {

// What the engine knows of one installed face, read when the set is made.
struct FaceData {
    std::string path;
    int index = 0;
    int formatRank = 0;  // lower wins when two files hold one PostScript name

    std::string psName;
    std::u16string familyEnglish, familyNative;
    std::u16string styleEnglish, styleNative;
    std::u16string fullEnglish, fullNative;
    std::u16string group;  // typographic family, or the family
    std::u16string copyright, licenseURL;
    std::string vendor;

    int status = 0;
    int technology = 0;
    int type = 0;
    int style = 0;
    int script = 0;
    int weightClass = 400;
    int widthClass = 5;
    int designAxes = 0;
    bool standardEncoding = false;
    uint32_t numGlyphs = 0;
    float top = -0.75f, descent = 0.25f, lineGap = 0.2f;

    // Filled by the set once the families are known.
    std::string boldToggle, italicToggle;
};

// The process's FreeType library. FreeType faces are made and freed under
// the lock; a face is then used by one thread at a time.
FT_Library Library();
std::mutex& LibraryLock();

// Reads the face at (path, index); false when FreeType cannot open it.
bool ReadFaceData(const std::string& path, int index, FaceData& data);

Ref<Font> MakeFace(std::shared_ptr<FaceData> data);

// Case-insensitive comparison of names (ASCII and Latin-1 letters fold;
// other characters compare as they stand).
bool SameNameNoCase(std::u16string_view a, std::u16string_view b);
int CompareNoCase(std::u16string_view a, std::u16string_view b);
std::u16string FoldName(std::u16string_view name);

std::u16string Utf8To16(std::string_view text);
std::string Utf16To8(std::u16string_view text);

// The Unicode character of a Mac OS Roman byte.
char32_t MacRomanToUnicode(uint8_t byte);

}  // namespace fontaro
