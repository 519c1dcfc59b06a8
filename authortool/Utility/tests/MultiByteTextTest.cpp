#include "Utility/MultiByteText.h"

#include "Utility/KestoMaps.h"

#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct PinnedCodePage {
    explicit PinnedCodePage(int cp) { CUTFConversion::SetSystemCodePage(cp); }
    ~PinnedCodePage() { CUTFConversion::SetSystemCodePage(1252); }
};

std::vector<uint8_t> Bytes(const CMemFile& f)
{
    return std::vector<uint8_t>(f.GetData(), f.GetData() + f.GetLength());
}

std::vector<uint8_t> Hex(const char* text)
{
    std::vector<uint8_t> out;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(uint8_t(std::strtoul(std::string(p, 2).c_str(), nullptr, 16)));
        p += 2;
    }
    return out;
}

TEST(CUTFConversion, WideToMultiByteTable)
{
    struct Case {
        int codePage;
        const char16_t* text;
        const char* expectedHex;
    } cases[] = {
        {1252, u"abc", "61 62 63"},
        {1252, u"caf\u00e9 \u20ac", "63 61 66 E9 20 80"},
        {932, u"\u65e5\u672c", "93 FA 96 7B"},
        {1254, u"\u011f", "F0"},
        {65001, u"\u00e9", "C3 A9"},
        {1252, u"\u65e5", "3F"},
        {1252, u"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.text));
        char buf[64];
        int measured = CUTFConversion::WideCharToMBChar(c.text, -1, nullptr, 0, c.codePage);
        int n = CUTFConversion::WideCharToMBChar(c.text, -1, buf, sizeof buf, c.codePage);
        auto expected = Hex(c.expectedHex);
        EXPECT_EQ(measured, int(expected.size()));
        ASSERT_EQ(n, int(expected.size()));
        EXPECT_EQ(std::vector<uint8_t>(buf, buf + n), expected);
        EXPECT_EQ(buf[n], 0);
        std::vector<char16_t> back(64);
        int units = CUTFConversion::MBCharToWideChar(buf, n, back.data(), 64, c.codePage);
        if (n > 0 && (std::u16string(c.text) != u"\u65e5" || c.codePage != 1252)) {
            EXPECT_EQ(std::u16string(back.data(), size_t(units)), c.text);
        }
    }
}

TEST(CUTFConversion, BoundsAndTerminators)
{
    char buf[4];
    // Two two-byte characters do not fit in 3 bytes plus a terminator: one does.
    EXPECT_EQ(CUTFConversion::WideCharToMBChar(u"\u65e5\u672c", 2, buf, 4, 932), 2);
    EXPECT_EQ(buf[2], 0);
    EXPECT_EQ(CUTFConversion::WideCharToMBChar(u"abcdef", 6, buf, 4, 1252), 3);
    EXPECT_STREQ(buf, "abc");
    char16_t out[8] = {1, 1, 1};
    EXPECT_EQ(CUTFConversion::MBCharToWideChar("", 0, out, 8, 1252), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(CUTFConversion::MBCharToWideChar("ab", -1, nullptr, 0, 1252), 3);
    EXPECT_EQ(CUTFConversion::MBCharToWideChar("abcdef", 6, out, 2, 1252), 2);
    {
        PinnedCodePage pin(1254);
        EXPECT_EQ(CUTFConversion::GetSystemCodePage(), 1254);
        EXPECT_EQ(CUTFConversion::WideCharToMBChar(u"\u0131", 1, buf, 4, -1), 1);
        EXPECT_EQ(uint8_t(buf[0]), 0xFD);
    }
    CString mb;
    signed char usedDefault = 0;
    EXPECT_EQ(SketchUtilities::ConvertWideStrToMBStr(mb, u"a\u65e5", -1, 1252, &usedDefault), 2);
    EXPECT_EQ(usedDefault, 1);
    CString wide;
    EXPECT_EQ(SketchUtilities::ConvertMBStrToWideStr("\xE9t\xE9", 3, wide, 1252), 6);
    EXPECT_EQ(wide, u"\u00e9t\u00e9");
}

TEST(MBCString, ArchiveFormAtEveryPrefixSize)
{
    PinnedCodePage pin(1252);
    struct Case {
        size_t length;
        const char* prefixHex;
    } cases[] = {
        {0, "00"},
        {254, "FE"},
        {255, "FF FF 00"},
        {65533, "FF FD FF"},
        {65534, "FF FF FF FE FF 00 00"},
        {70000, "FF FF FF 70 11 01 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::u16string text(c.length, u'x');
        if (c.length)
            text[c.length - 1] = u'\u00e9';
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar << MBCString(CString(text));
            ar.Close();
        }
        auto prefix = Hex(c.prefixHex);
        auto bytes = Bytes(file);
        ASSERT_EQ(bytes.size(), prefix.size() + c.length);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(prefix.size())), prefix);
        if (c.length) {
            EXPECT_EQ(bytes.back(), 0xE9);
        }

        // The narrow form reads back.
        file.SeekToBegin();
        MBCString back;
        {
            CArchive ar(&file, CArchive::load);
            ar >> back;
        }
        CString out;
        back.getCString(out);
        EXPECT_EQ(out.Str(), text);

        // The wide form: FF FE FF, the same prefix counting units, the units.
        CMemFile wideFile;
        {
            std::vector<uint8_t> w = {0xFF, 0xFE, 0xFF};
            w.insert(w.end(), prefix.begin(), prefix.end());
            for (char16_t u : text) {
                w.push_back(uint8_t(u & 0xFF));
                w.push_back(uint8_t(u >> 8));
            }
            wideFile.Write(w.data(), w.size());
            wideFile.SeekToBegin();
        }
        MBCString wideBack;
        {
            CArchive ar(&wideFile, CArchive::load);
            ar >> wideBack;
        }
        EXPECT_EQ(wideBack.Bytes(), back.Bytes());
    }
}

TEST(MBCString, ShortAndHostileReadsRaiseEndOfFile)
{
    const char* cases[] = {
        "0A 61 62 63",                  // ten bytes announced, three there
        "FF FF FF F0 FF FF FF 61",      // about four gigabytes announced
        "FF FE FF 05 41 00",            // five wide units announced, one there
        "FF",                           // prefix cut short
        "",
    };
    for (const char* hex : cases) {
        SCOPED_TRACE(hex);
        auto bytes = Hex(hex);
        CMemFile file;
        if (!bytes.empty())
            file.Write(bytes.data(), bytes.size());
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        MBCString s;
        try {
            ar >> s;
            ADD_FAILURE() << "read accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
    }
}

TEST(MBCString, MinusOneLengthReadsAsEmpty)
{
    auto bytes = Hex("FF FF FF FF FF FF FF 7A");
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    MBCString s;
    ar >> s;
    EXPECT_TRUE(s.Bytes().empty());
    uint8_t next = 0;
    ar >> next;
    EXPECT_EQ(next, 0x7A);
}

TEST(MBCString, OldTextMappingAppliesToNarrowReads)
{
    SetOldTextByteMapping([](unsigned char* b, int n) {
        for (int i = 0; i < n; ++i)
            if (b[i] >= 0x80)
                b[i] = '#';
    });
    auto bytes = Hex("02 41 E9");
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    file.SeekToBegin();
    MBCString s;
    {
        CArchive ar(&file, CArchive::load);
        ar >> s;
    }
    SetOldTextByteMapping(nullptr);
    EXPECT_EQ(s.Bytes(), "A#");
}

TEST(KestoMaps, StringMapRoundTrip)
{
    PinnedCodePage pin(1252);
    KestoCMapStringToString map(10);
    map.SetAt(CString(u"key"), CString(u"value"));
    map.SetAt(CString(u"n\u00e4me"), CString(u""));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        map.SerializeMBCS(ar);
        ar.Close();
    }
    EXPECT_EQ(Bytes(file)[0], 2);  // the count word
    file.SeekToBegin();
    KestoCMapStringToString back;
    back.SetAt(CString(u"key"), CString(u"old"));
    {
        CArchive ar(&file, CArchive::load);
        back.SerializeMBCS(ar);
    }
    EXPECT_EQ(back.GetCount(), 2);
    CString v;
    EXPECT_TRUE(back.Lookup(CString(u"key"), v));
    EXPECT_EQ(v, u"value");
    EXPECT_TRUE(back.Lookup(CString(u"n\u00e4me"), v));
}

TEST(LineFeeds, ReplaceAndRebuild)
{
    CString t = u"a\rb\r\nc\nd";
    ReplaceLineFeeds(t);
    EXPECT_EQ(t, u"a/n/rb/n/rc\nd");
    RebuildLineFeeds(t);
    EXPECT_EQ(t, u"a\rb\rc\nd");
}

}  // namespace
