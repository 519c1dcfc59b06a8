// Conversions of the folder format's values: twips, colours, matrices with
// and without a document's cache, number arrays, encoded file names, unique
// payload names and payload files.
#include "XKS/XKSConversions.h"

#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "XKS/MemContainer.h"
#include "XKS/WadrelClient.h"
#include "mivrel/GlobalMemory.h"

namespace {

TEST(XKSConversions, PixelsToTwips)
{
    struct Case
    {
        double pixels;
        int32_t twips;
    };
    // A pixel is 20 twips. The results match rounding to hundredths of a pixel and then dropping
    // the fraction: 0.996 becomes 1.00 and 20, while 0.994 becomes 0.99, 19.8 and 19. Rounding the
    // twips directly would give 20 for both. Values beyond int32_t stop at its limits.
    for (const Case& c : {Case{1.0, 20}, Case{0.996, 20}, Case{0.994, 19}, Case{-0.994, -19}, Case{12.35, 247},
                          Case{0.05, 1}, Case{0.0, 0}, Case{-1.0, -20}, Case{1e12, INT32_MAX},
                          Case{-1e12, INT32_MIN}}) {
        SCOPED_TRACE(c.pixels);
        EXPECT_EQ(XKSUtilities::PixelToTwipsRounded(c.pixels), c.twips);
    }
}

TEST(XKSConversions, ColoursAndAlpha)
{
    SRGB colour;
    // The packed value holds alpha, red, green and blue from the top byte down, so 0x80 is an
    // alpha of 128 / 255.
    colour.all = 0x80112233;
    wadr::CKSColor channels;
    wadr::CKSReal alpha;
    ConvertSRGBtoXKSColor(colour, channels, alpha);
    EXPECT_EQ(channels.m_red, 0x11);
    EXPECT_EQ(channels.m_green, 0x22);
    EXPECT_EQ(channels.m_blue, 0x33);
    EXPECT_DOUBLE_EQ(alpha.toDouble(), 128 / 255.0);

    // Alpha is scaled by 255 and truncated: 0.5 gives 127.5 and so 127. An alpha above 1 is held
    // at 255.
    for (auto [value, byte] : {std::pair{0.5, 127u}, std::pair{1.0, 255u}, std::pair{0.0, 0u}, std::pair{2.0, 255u}}) {
        SCOPED_TRACE(value);
        SRGB out;
        wadr::CKSReal a(value);
        // Red is wider than a byte here; only its low eight bits, 0xAB, may reach the result, or
        // it would spill into alpha.
        ConvertXKSColortoSRGB(wadr::CKSColor(0x1AB, 2, 3), out, &a);
        EXPECT_EQ(out.all, (byte << 24) | 0xAB0203u);
    }
    SRGB opaque;
    // A null alpha means fully opaque.
    ConvertXKSColortoSRGB(wadr::CKSColor(1, 2, 3), opaque, nullptr);
    EXPECT_EQ(opaque.all, 0xFF010203u);
}

// A cache like the document's: the first double of a fixed value stays.
class Cache : public IXKSFixedDoubleCache
{
public:
    double GetXKSDoubleForFixed(int32_t v) override
    {
        // emplace leaves an existing entry alone, so a value seen before returns its remembered
        // double. An unknown one gets v / 65536 and is remembered from then on.
        return map.emplace(v, v / 65536.0).first->second;
    }
    int32_t GetFixedForXKSDouble(double d) override
    {
        // The cast truncates, so nearby doubles share a key: 0.1 and 0.10000001 both give 6553.
        // Whichever came first is what the key returns later.
        const auto v = static_cast<int32_t>(d * 65536.0);
        map.emplace(v, d);
        return v;
    }
    std::map<int32_t, double> map;
};

TEST(XKSConversions, MatricesKeepTheRealsTheyWereReadAs)
{
    wadr::CKSMatrix read;
    // This real also carries its source text. Only the number goes through the cache, so
    // getOrigString is null after the round trip.
    read.m_a = wadr::CKSReal(0.1, "0.1");
    read.m_b = wadr::CKSReal(-0.7);
    read.m_c = wadr::CKSReal(1.5);
    read.m_d = wadr::CKSReal(2.0);
    read.m_tx = wadr::CKSReal(12.35);
    read.m_ty = wadr::CKSReal(-0.994);
    Cache cache;
    MATRIX m{};
    ConvertXKSMatrixtoMATRIX(read, m, &cache);
    // 0.1 * 65536 is 6553.6, truncated to 6553. The translations below are twips instead: 12.35 *
    // 20 is 247.
    EXPECT_EQ(m.a, 6553);
    EXPECT_EQ(m.c, 98304);
    EXPECT_EQ(m.tx, 247);
    EXPECT_EQ(m.ty, -19);
    wadr::CKSMatrix written;
    ConvertMATRIXtoXKSMatrix(m, written, &cache);
    // Compared exactly on purpose: 6553 / 65536 is about 0.09999, so only the cached double can
    // give 0.1 back.
    EXPECT_EQ(written.m_a.toDouble(), 0.1);
    EXPECT_EQ(written.m_b.toDouble(), -0.7);
    EXPECT_EQ(written.m_a.getOrigString(), nullptr);
    EXPECT_DOUBLE_EQ(written.m_tx.toDouble(), 12.35);

    // Without a document: plain scaling.
    ConvertXKSMatrixtoMATRIX(read, m, nullptr);
    EXPECT_EQ(m.c, 98304);
    ConvertMATRIXtoXKSMatrix(m, written, nullptr);
    // 1.5 is a whole number of 65536ths and survives without a cache; 0.1 is not, and comes back
    // slightly changed.
    EXPECT_EQ(written.m_c.toDouble(), 1.5);
    EXPECT_NE(written.m_a.toDouble(), 0.1);
}

TEST(XKSConversions, ArraysAndTheirTexts)
{
    struct Case
    {
        const char* text;
        std::vector<int32_t> values;
    };
    // An empty text has no values, but an empty field between commas counts as 0. The long run of
    // zeros shows that the length of a field does not matter.
    for (const Case& c : {Case{"1,2,3", {1, 2, 3}}, Case{"", {}}, Case{"1,,3", {1, 0, 3}}, Case{"-7", {-7}},
                          Case{"000000000000000000000000000000000000000042,5", {42, 5}}}) {
        SCOPED_TRACE(c.text);
        // Preset to 99 so that the empty text must really set the count to 0.
        unsigned count = 99;
        std::unique_ptr<int32_t[]> values(XKSUtilities::StringToIntArray(c.text, count));
        ASSERT_EQ(count, c.values.size());
        for (unsigned i = 0; i < count; ++i)
            EXPECT_EQ(values[i], c.values[i]);
    }
    const int32_t ints[] = {1, -2, 30};
    std::unique_ptr<char[]> intText(XKSUtilities::IntArrayToString(ints, 3));
    EXPECT_STREQ(intText.get(), "1,-2,30");
    // No elements give a null pointer, not an empty string, so callers must check before using the
    // text.
    EXPECT_EQ(XKSUtilities::IntArrayToString(ints, 0), nullptr);

    // Doubles: six decimals when exact, else the shortest exact text; long
    // texts are never cut.
    const double doubles[] = {1.0, 0.5, 0.1, 1e30, -2.0, 123456.0000001, 0.1234567};
    std::unique_ptr<char[]> text(XKSUtilities::DoubleArrayToString(doubles, 7));
    EXPECT_STREQ(text.get(), "1.000000,0.500000,0.100000,1000000000000000019884624838656.000000,-2.000000,"
                             "123456.0000001,0.1234567");
    unsigned count = 0;
    std::unique_ptr<double[]> back(XKSUtilities::StringToDoubleArray(text.get(), count));
    ASSERT_EQ(count, 7u);
    for (unsigned i = 0; i < count; ++i)
        EXPECT_EQ(back[i], doubles[i]) << i;

    // Each byte takes two uppercase hex digits with no separator: 0 is "00" and 171 is "AB".
    const unsigned char bytes[] = {0, 171};
    std::unique_ptr<char[]> hex(XKSUtilities::ByteArrayToString(bytes, 2));
    EXPECT_STREQ(hex.get(), "00AB");
    EXPECT_EQ(XKSUtilities::ByteArrayToString(bytes, 0), nullptr);
}

TEST(XKSConversions, EncodedFileNames)
{
    struct Case
    {
        const char16_t* in;
        const char16_t* out;
    };
    // Codes are decimal, and no more than three digits are taken: "&#03838" is code 38 followed by
    // a plain "38". A semicolon is not part of the code and stays in the name. A lone digit at the
    // end, a hex form and a bare "&#" are left as they are.
    for (const Case& c : {Case{u"a&#0381b", u"a&1b"}, Case{u"x&#47;y", u"x/;y"}, Case{u"end&#4", u"end&#4"},
                          Case{u"&#038&#038", u"&&"}, Case{u"&#03838", u"&38"}, Case{u"plain", u"plain"},
                          Case{u"&#x41", u"&#x41"}, Case{u"&#", u"&#"}}) {
        SCOPED_TRACE(CString(c.in).ToUtf8());
        CString name(c.in);
        decrypt_encoded_filename(name);
        EXPECT_EQ(name, CString(c.out));
    }
    // A decoded "&" never starts a sequence of its own.
    CString name(u"&#038#65");
    decrypt_encoded_filename(name);
    EXPECT_EQ(name, CString(u"&#65"));
}

TEST(XKSConversions, UniqueNamesWithinOneMoment)
{
    CString first, second;
    XKSUtilities::GetUniqueBinFilename(first, CString(u"dat"));
    // Called straight after the first, so a name built from the clock alone could repeat.
    XKSUtilities::GetUniqueBinFilename(second, CString(u"dat"));
    EXPECT_NE(first, second);
    EXPECT_EQ(first.Right(4), CString(u".dat"));
    // An empty extension must not leave a trailing dot on the name.
    CString bare;
    XKSUtilities::GetUniqueBinFilename(bare, CString());
    EXPECT_EQ(bare.Find(u'.'), -1);
}

TEST(XKSConversions, PayloadsReadWhatIsThere)
{
    // The address of the static serves as the container's id. It stays taken for the whole run, so
    // no other object can share it.
    static int id = 0;
    wadr::CXKSFile* file = nullptr;
    ASSERT_EQ(wadr::CWadrel::OpenXKSCustom(&id, wadr::kContainerNew, file, wadr::getMemContainerFactory(), nullptr,
                                           nullptr),
              nullptr);
    const unsigned char payload[] = {1, 2, 3, 4, 5};
    // A null buffer with a nonzero length is refused.
    EXPECT_FALSE(XKSUtilities::WriteBinaryToXKSPackage(file, CString(u"a.dat"), nullptr, 5));
    ASSERT_TRUE(XKSUtilities::WriteBinaryToXKSPackage(file, CString(u"a.dat"), payload, 5));

    unsigned char* data = nullptr;
    unsigned length = 77;
    // Reads from the container while it is still open as new. The buffer is allocated with new[]
    // and belongs to the caller.
    ASSERT_TRUE(XKSUtilities::ReadBinaryFromXKSPackage(file, "a.dat", data, length));
    ASSERT_EQ(length, 5u);
    EXPECT_EQ(std::vector<unsigned char>(data, data + 5), std::vector<unsigned char>(payload, payload + 5));
    delete[] data;

    // A missing payload leaves the outputs untouched.
    data = nullptr;
    length = 77;
    // True here means only that nothing failed. Callers must look at data to learn whether there
    // was a payload. A path that climbs out with ".." is a failure instead.
    EXPECT_TRUE(XKSUtilities::ReadBinaryFromXKSPackage(file, "missing.dat", data, length));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 77u);
    EXPECT_FALSE(XKSUtilities::ReadBinaryFromXKSPackage(file, "../escape.dat", data, length));
    ASSERT_EQ(wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

TEST(XKSConversions, HandlesAndScriptFiles)
{
    static int id = 0;
    wadr::CXKSFile* file = nullptr;
    ASSERT_EQ(wadr::CWadrel::OpenXKSCustom(&id, wadr::kContainerNew, file, wadr::getMemContainerFactory(), nullptr,
                                           nullptr),
              nullptr);

    // A movable block goes out whole and comes back as a new block.
    void* none = nullptr;
    EXPECT_FALSE(XKSUtilities::WriteXKSHandle(file, "mode.prtdata", none));
    void* block = GlobalAlloc(kMemoryMovable, 3);
    // A movable block is known by a handle, so its bytes may be reached only between GlobalLock
    // and GlobalUnlock.
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    bytes[0] = 7, bytes[1] = 0, bytes[2] = 9;
    GlobalUnlock(block);
    ASSERT_TRUE(XKSUtilities::WriteXKSHandle(file, "mode.prtdata", block));
    // Freed before reading back, so the bytes below can come only from the package.
    GlobalFree(block);
    // A non-null marker, so that the call must replace it. For a missing file it is set to null,
    // whereas ReadBinaryFromXKSPackage leaves its outputs alone.
    void* read = reinterpret_cast<void*>(1);
    ASSERT_TRUE(XKSUtilities::ReadXKSHandle(file, "mode.prtdata", read));
    ASSERT_EQ(GlobalSize(read), 3u);
    const auto* back = static_cast<const unsigned char*>(GlobalLock(read));
    EXPECT_EQ(std::vector<unsigned char>(back, back + 3), (std::vector<unsigned char>{7, 0, 9}));
    GlobalUnlock(read);
    GlobalFree(read);
    // Missing: no block, and no failure.
    read = reinterpret_cast<void*>(1);
    EXPECT_TRUE(XKSUtilities::ReadXKSHandle(file, "names.prtdata", read));
    EXPECT_EQ(read, nullptr);

    // Script files live under their own root, apart from binary payloads.
    const CString script(u"trace(\"\u00e9t\u00e9\");\n");
    ASSERT_TRUE(XKSUtilities::WriteActionscriptFileToXKS(file, CString(u"frame 1.as"), script));
    CString text(u"unchanged");
    ASSERT_TRUE(XKSUtilities::ReadActionscriptFileFromXKS(file, "frame 1.as", text));
    EXPECT_EQ(text, script);
    unsigned char* data = nullptr;
    unsigned length = 0;
    // The same name read as a binary payload finds nothing: the call succeeds and data stays null.
    ASSERT_TRUE(XKSUtilities::ReadBinaryFromXKSPackage(file, "frame 1.as", data, length));
    EXPECT_EQ(data, nullptr);
    text = CString(u"unchanged");
    // A missing script also counts as success and leaves the text as it was.
    EXPECT_TRUE(XKSUtilities::ReadActionscriptFileFromXKS(file, "other.as", text));
    EXPECT_EQ(text, CString(u"unchanged"));
    EXPECT_FALSE(XKSUtilities::WriteActionscriptFileToXKS(file, CString(u"../out.as"), script));
    EXPECT_FALSE(XKSUtilities::ReadActionscriptFileFromXKS(file, "../out.as", text));
    ASSERT_EQ(wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);
}

TEST(XKSConversions, PointsMatrix3DAndLineEndings)
{
    SPOINT point{};
    // The destination comes first in both point conversions. Coordinates are copied without
    // scaling, and 70000 would not fit in 16 bits.
    ConvertXFFixedPointPointtoSPOINT(point, wadr::CXKFixedPointPoint{-5, 70000});
    EXPECT_EQ(point.x, -5);
    EXPECT_EQ(point.y, 70000);
    wadr::CXKFixedPointPoint out;
    ConvertSPOINTtoXFFixedPointPoint(out, SPOINT{3, -4});
    EXPECT_EQ(out.m_x, 3);
    EXPECT_EQ(out.m_y, -4);

    Matrix3D m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = 0.5f * static_cast<float>(i) - 1.25f;
    std::unique_ptr<double[]> values(XKSUtilities::Matrix3DToDoubleArray(m, 0));
    // Widening a float to double is exact, so plain equality is right. The sixteen values must
    // also keep their order.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(values[i], static_cast<double>(m.m[i])) << i;

    // Both "\r\n" and a lone "\r" become one "\n", so "\r\r\n" gives two. The sequence "]]>"
    // passes through unchanged.
    for (auto [in, normal] : {std::pair{"a\r\nb\rc\nd", "a\nb\nc\nd"}, std::pair{"\r\r\n", "\n\n"},
                              std::pair{"", ""}, std::pair{"x]]>y", "x]]>y"}}) {
        SCOPED_TRACE(in);
        std::unique_ptr<char[]> text(normalizeCDATASection(in));
        EXPECT_STREQ(text.get(), normal);
    }
    // Null input still returns an allocated empty string, which the caller must delete[] like any
    // other result.
    std::unique_ptr<char[]> empty(normalizeCDATASection(nullptr));
    EXPECT_STREQ(empty.get(), "");
}

}  // namespace
