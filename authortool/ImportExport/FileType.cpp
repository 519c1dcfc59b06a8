/*
 * Settles a media file's type id in up to three steps: the file's four-character type code looked
 * up in a table, then a code that an importer plug-in answers for, and last the path's extension,
 * through a second table and the libsndfile check. The first step that gives an id ends the
 * search, so a known type code outweighs the extension. The constructor runs the whole search, and
 * a path that no step knows keeps the unknown type. A separate helper spells a type code out as
 * text.
 */
#include "ImportExport/FileType.h"

#include "ImportExport/ExternalImportManager.h"
#include "ObjectStore/MediaElem.h"
#include "Utility/FileOperations.h"

namespace {

struct CodeType {
    uint32_t code;
    int32_t type;
};

// Codes are compared as whole 32-bit values, so letter case and the padding space count: "MP3 "
// and "Mp3 " need an entry each, as do "GIFF" and "GIFf".
constexpr CodeType kTypeCodes[] = {
    {FourCharCode("PICT"), kFileTypePICT},   {FourCharCode("EPSF"), kFileTypeEPS},
    {FourCharCode("DXFA"), kFileTypeDXF},    {FourCharCode("SWFL"), kFileTypeSWF},
    {FourCharCode("JFIF"), kFileTypeJPEG},   {FourCharCode("JPEG"), kFileTypeJPEG},
    {FourCharCode("GIFF"), kFileTypeGIF},    {FourCharCode("GIFf"), kFileTypeGIF},
    {FourCharCode("WAVE"), kFileTypeWAV},    {FourCharCode("MP3 "), kFileTypeMP3},
    {FourCharCode("MPEG"), kFileTypeMP3},    {FourCharCode("MPG3"), kFileTypeMP3},
    {FourCharCode("Mp3 "), kFileTypeMP3},    {FourCharCode("PLAY"), kFileTypeMP3},
    {FourCharCode("SwaT"), kFileTypeMP3},    {FourCharCode("AIFF"), kFileTypeAIFF},
    {FourCharCode("MooV"), kFileTypeQuickTime}, {FourCharCode("Sd2f"), kFileTypeSoundDesigner2},
    {FourCharCode("MFLV"), kFileTypeFLV},    {FourCharCode("VfW "), kFileTypeAVI},
    {FourCharCode("MPG "), kFileTypeMPEG},   {FourCharCode("dvc!"), kFileTypeDV},
    {FourCharCode("CSND"), kFileTypeCSND},   {FourCharCode("PNGf"), kFileTypePNG},
    {FourCharCode("TVNf"), kFileTypeTVN},
};

struct ExtensionType {
    const char16_t* extension;
    int32_t type;
};

// In the order they are tried.
constexpr ExtensionType kExtensions[] = {
    {u"WMF", kFileTypeWMF},   {u"PCT", kFileTypePICT},  {u"EMF", kFileTypeEMF},   {u"EPS", kFileTypeEPS},
    {u"MRT", kFileTypeEPS},   {u"DXF", kFileTypeDXF},   {u"SWF", kFileTypeSWF},   {u"SPL", kFileTypeSWF},
    {u"DIB", kFileTypeBMP},   {u"BMP", kFileTypeBMP},   {u"JPG", kFileTypeJPEG},  {u"JPEG", kFileTypeJPEG},
    {u"GIF", kFileTypeGIF},   {u"PNG", kFileTypePNG},   {u"AIF", kFileTypeAIFF},  {u"AIFF", kFileTypeAIFF},
    {u"WAV", kFileTypeWAV},   {u"CSND", kFileTypeCSND}, {u"MOV", kFileTypeQuickTime}, {u"QT", kFileTypeQuickTime},
    {u"MP3", kFileTypeMP3},   {u"FLV", kFileTypeFLV},   {u"AVI", kFileTypeAVI},   {u"WMV", kFileTypeAVI},
    {u"ASF", kFileTypeAVI},   {u"MPG", kFileTypeMPEG},  {u"MPEG", kFileTypeMPEG}, {u"DV", kFileTypeMPEG},
    {u"DVI", kFileTypeMPEG},  {u"CP", kFileTypeCP},     {u"AU", kFileTypeAU},     {u"TVN", kFileTypeTVN},
    {u"MP4", kFileTypeMP4},   {u"M4V", kFileTypeMP4},   {u"AVC", kFileTypeMP4},   {u"H264", kFileTypeMP4},
    {u"F4V", kFileTypeF4V},   {u"3G2", kFileType3G2},   {u"3GP", kFileType3GP},
};

} // namespace

CFileType::CFileType(const CString& path)
{
    InitializationHelper(path);
}

CString CFileType::ExtensionOf(const CString& path)
{
    // Only the last dot counts. When the file name has none but a folder does, as in "a.d/clip",
    // the result is "D/CLIP", which matches no table entry.
    const int dot = path.ReverseFind(u'.');
    CString extension = dot < 0 ? path : path.Mid(dot + 1);
    extension.MakeUpper();
    return extension;
}

void CFileType::InitializationHelper(const CString& path)
{
    contentType = u"application/octet-stream";
    type = kFileTypeUnknown;
    const CString extension = ExtensionOf(path);
    unsigned code = 0, creator = 0;
    if (SketchUtilities::GetFileTypeAndCreator(path, code, creator)) {
        for (const CodeType& known : kTypeCodes)
            if (known.code == code) {
                type = known.type;
                break;
            }
        // Asked only for a nonzero code that the table lacks. The code becomes the id bit for bit,
        // so one with its top bit set gives a negative type.
        if (type == kFileTypeUnknown && code != 0 && CExternalImportManager::GetInstance()->GetImporter(static_cast<long>(code)))
            type = static_cast<int32_t>(code);
    }
    if (type != kFileTypeUnknown)
        return;
    for (const ExtensionType& known : kExtensions)
        if (extension == known.extension) {
            type = known.type;
            return;
        }
    if (CMediaElem::ExtensionIsImportableByLibsndfile(extension))
        type = kFileTypeOtherSound;
}

void FileTypeToString(long code, char16_t* out)
{
    if (!out)
        return;
    // Keeps the low 32 bits where long is wider.
    const auto value = static_cast<uint32_t>(code);
    if (value == 0) {
        out[0] = 0;
        return;
    }
    // `out` must have room for five units. A byte from 0x80 up widens to a unit with its high byte
    // filled: 0xE9 becomes 0xFFE9.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>((value >> (8 * i)) & 0xFF)));
    out[4] = 0;
}
