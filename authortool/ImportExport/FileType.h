// The type of a media file, from which every import decision starts: a
// type id and a content-type text, built from the file's path.
//
// The id comes from the file's four-character type code when it has one
// (kept in its extended attributes on Linux; files seldom carry one) and
// otherwise from the extension of its path, compared without regard to
// letter case. A type code that only an importer plug-in knows becomes the
// id itself.
#pragma once

#include <cstdint>

#include "mivrel/String.h"

enum : int32_t {
    kFileTypeUnknown = 0,
    kFileTypePICT = 1,
    kFileTypeWMF = 2,
    kFileTypeEMF = 3,
    kFileTypeEPS = 4,
    kFileTypeDXF = 5,
    kFileTypeCP = 6,
    kFileTypeSWF = 7,
    kFileTypeBMP = 8,
    kFileTypeJPEG = 9,
    kFileTypeGIF = 10,
    kFileTypeWAV = 11,
    kFileTypeMP3 = 12,
    kFileTypeAIFF = 13,
    kFileTypeQuickTime = 14,
    kFileTypeSoundDesigner2 = 15,
    kFileTypeFLV = 16,
    kFileTypeAVI = 17,
    kFileTypeMPEG = 18,
    kFileTypeDV = 19,
    kFileTypeCSND = 20,
    kFileTypeF4V = 21,
    kFileTypeMP4 = 22,
    kFileTypeOtherSound = 23,
    kFileTypePNG = 0x202021,
    kFileTypeTVN = 0x202022,
    kFileType3GP = 0x202023,
    kFileType3G2 = 0x202024,
    kFileTypeAU = 0x202025,
};

class CFileType {
public:
    explicit CFileType(const CString& path);

    int32_t type = kFileTypeUnknown;
    // Always "application/octet-stream".
    CString contentType;

    // The text after the last "." of the path (the whole path without one),
    // upper-cased.
    static CString ExtensionOf(const CString& path);

private:
    void InitializationHelper(const CString& path);
};

// A four-character type code as the text plug-ins are looked up by: five
// UTF-16 units, the code's bytes from the least significant one (each
// sign-extended) and a terminating zero; the text reads the code backwards
// ("AIFF" gives "FFIA"), a zero code gives "".
void FileTypeToString(long code, char16_t* out);

// A four-character code from its text ("PNGf"), first character in the
// most significant byte.
constexpr uint32_t FourCharCode(const char (&text)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 | static_cast<uint8_t>(text[3]);
}
