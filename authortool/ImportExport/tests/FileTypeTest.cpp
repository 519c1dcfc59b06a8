/*
 * Checks how CFileType settles on a type from a path and how FileTypeToString writes a type code
 * as text. The extension is tested through a table of paths for which no files are made. A type
 * code stored with the file comes before the extension, which needs a real scratch file and a file
 * system that keeps such codes. An unknown code falls back to the extension.
 */
#include "ImportExport/FileType.h"

#include <gtest/gtest.h>

#include "ImportExport/tests/ImportTestSupport.h"
#include "Utility/FileOperations.h"

namespace {

TEST(FileType, TheExtensionDecidesInAnyLetterCase)
{
    struct Case {
        const char16_t* path;
        int32_t type;
    };
    // Several extensions may share a type, such as .wmv with .avi. In "/pics.d/png" the last full
    // stop belongs to the folder, so the extension is "d/png" and unknown, while a bare "png" is
    // found.
    const Case cases[] = {
        {u"/pics/a.PNG", kFileTypePNG},       {u"a.Png", kFileTypePNG},        {u"a.png", kFileTypePNG},
        {u"a.jpg", kFileTypeJPEG},            {u"a.JPEG", kFileTypeJPEG},      {u"a.gif", kFileTypeGIF},
        {u"a.wav", kFileTypeWAV},             {u"a.aif", kFileTypeAIFF},       {u"a.aiff", kFileTypeAIFF},
        {u"a.mp3", kFileTypeMP3},             {u"a.csnd", kFileTypeCSND},      {u"a.au", kFileTypeAU},
        {u"a.sd2", kFileTypeOtherSound},      {u"a.ogg", kFileTypeOtherSound}, {u"a.flac", kFileTypeOtherSound},
        {u"a.aifc", kFileTypeOtherSound},     {u"a.mov", kFileTypeQuickTime},  {u"a.flv", kFileTypeFLV},
        {u"a.f4v", kFileTypeF4V},             {u"a.mp4", kFileTypeMP4},        {u"a.h264", kFileTypeMP4},
        {u"a.3gp", kFileType3GP},             {u"a.3g2", kFileType3G2},        {u"a.avi", kFileTypeAVI},
        {u"a.wmv", kFileTypeAVI},             {u"a.dv", kFileTypeMPEG},        {u"a.mpg", kFileTypeMPEG},
        {u"a.swf", kFileTypeSWF},             {u"a.spl", kFileTypeSWF},        {u"a.bmp", kFileTypeBMP},
        {u"a.emf", kFileTypeEMF},             {u"a.wmf", kFileTypeWMF},        {u"a.mrt", kFileTypeEPS},
        {u"a.eps", kFileTypeEPS},             {u"a.dxf", kFileTypeDXF},        {u"a.pct", kFileTypePICT},
        {u"a.cp", kFileTypeCP},               {u"a.tvn", kFileTypeTVN},        {u"a.xyz", kFileTypeUnknown},
        // Without a full stop the whole path is the extension; a folder's
        // full stop counts when the name has none.
        {u"png", kFileTypePNG},               {u"/x.y/file", kFileTypeUnknown}, {u"/pics.d/png", kFileTypeUnknown},
        {u"", kFileTypeUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.path).ToUtf8());
        const CFileType type{CString(c.path)};
        EXPECT_EQ(type.type, c.type);
        // The content type is the same for each path in the table, known or not.
        EXPECT_EQ(type.contentType, CString(u"application/octet-stream"));
    }
}

TEST(FileType, AFilesTypeCodeWinsOverItsExtension)
{
    // The three bytes are no picture, so the results below cannot come from the content.
    const CString path = importtest::WriteScratchFile("picture.png", {1, 2, 3});
    unsigned code = 0, creator = 0;
    // The code is written, read back and compared, because a file system may accept it and still
    // not keep it. Then the test is skipped, not failed.
    if (!SketchUtilities::SetFileTypeAndCreator(path, FourCharCode("PICT"), FourCharCode("KSPR")) ||
        !SketchUtilities::GetFileTypeAndCreator(path, code, creator) || code != FourCharCode("PICT"))
        GTEST_SKIP() << "the scratch file system keeps no type codes";
    EXPECT_EQ(CFileType(path).type, kFileTypePICT);
    // A code nobody knows leaves the extension to decide.
    ASSERT_TRUE(SketchUtilities::SetFileTypeAndCreator(path, FourCharCode("ZZZZ"), 0));
    EXPECT_EQ(CFileType(path).type, kFileTypePNG);
}

TEST(FileType, TypeCodesReadBackwardsAsText)
{
    // Filled with x so that a missing terminator shows: four characters and the closing zero use
    // all five places.
    char16_t text[5] = {u'x', u'x', u'x', u'x', u'x'};
    // The lowest byte is written first, and that holds the last letter, so "PNGf" comes out as
    // "fGNP".
    FileTypeToString(static_cast<long>(FourCharCode("PNGf")), text);
    EXPECT_EQ(std::u16string(text), u"fGNP");
    FileTypeToString(static_cast<long>(FourCharCode("AIFF")), text);
    EXPECT_EQ(std::u16string(text), u"FFIA");
    FileTypeToString(0, text);
    EXPECT_EQ(std::u16string(text), u"");
    // Bytes above 127 are sign-extended.
    FileTypeToString(0x000000E9L, text);
    // 0xE9 is -23 as a signed byte, and -23 widened to 16 bits is 0xFFE9.
    EXPECT_EQ(text[0], static_cast<char16_t>(0xFFE9));
}

} // namespace
