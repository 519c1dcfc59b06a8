// Geometry in binary records: fixed little-endian 32-bit fields.
#include <gtest/gtest.h>

#include <vector>

#include "ObjectStore/GeometryArchive.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace geometry_archive_tests {

// Stores one value through an archive into memory and returns the raw bytes. The inner block
// closes and destroys the archive before the file's data is copied, so nothing is still held in
// the archive's buffer.
template <class T>
std::vector<uint8_t> Store(const T& value)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << value;
        ar.Close();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

// Takes the bytes by value, so the memory file has a buffer of its own that outlives the archive
// reading from it.
template <class T>
T Load(std::vector<uint8_t> bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    T value{};
    ar >> value;
    return value;
}

TEST(GeometryArchiveTest, IdentityMatrixBytes)
{
    MATRIX identity;
    MatrixIdentity(&identity);
    // 1.0 is held as 65536 (0x00010000), which gives 00 00 01 00 with the low byte first.
    const std::vector<uint8_t> expected = {
        0x00, 0x00, 0x01, 0x00,  // a = 1.0
        0x00, 0x00, 0x00, 0x00,  // b
        0x00, 0x00, 0x00, 0x00,  // c
        0x00, 0x00, 0x01, 0x00,  // d = 1.0
        0x00, 0x00, 0x00, 0x00,  // tx
        0x00, 0x00, 0x00, 0x00,  // ty
    };
    EXPECT_EQ(Store(identity), expected);
    MATRIX back = Load<MATRIX>(expected);
    EXPECT_TRUE(MatrixEqual(&back, &identity));
}

TEST(GeometryArchiveTest, FieldsInOrderAsHeld)
{
    // Each field has a different value, so swapped fields would show. 1.5 is 98304 (0x00018000); c
    // and d are the largest and smallest 32-bit values, which must pass through unscaled and
    // unclamped.
    const MATRIX m{0x00018000, -0x10000, 0x7FFFFFFF, static_cast<SFIXED>(0x80000000u), -20, 40};
    const std::vector<uint8_t> expected = {
        0x00, 0x80, 0x01, 0x00,  // a = 1.5
        0x00, 0x00, 0xFF, 0xFF,  // b = -1.0
        0xFF, 0xFF, 0xFF, 0x7F,  // c
        0x00, 0x00, 0x00, 0x80,  // d
        0xEC, 0xFF, 0xFF, 0xFF,  // tx = -20
        0x28, 0x00, 0x00, 0x00,  // ty = 40
    };
    EXPECT_EQ(Store(m), expected);
    const MATRIX back = Load<MATRIX>(expected);
    EXPECT_TRUE(MatrixEqual(&back, &m));

    const SPOINT p{-1, 0x12345678};
    EXPECT_EQ(Store(p), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(Load<SPOINT>(Store(p)), p);

    const SRECT r{1, 2, 3, 4};
    EXPECT_EQ(Store(r), (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}));
}

TEST(GeometryArchiveTest, EmptyRectangleAndUnsetPointKeepTheirMarkers)
{
    SRECT empty;
    RectSetEmpty(&empty);
    std::vector<uint8_t> bytes = Store(empty);
    ASSERT_EQ(bytes.size(), 16u);
    // The last byte of each four is the high one in little-endian order, and it is 0x80 in the
    // empty marker.
    for (size_t i = 0; i < bytes.size(); i += 4)
        EXPECT_EQ(bytes[i + 3], 0x80);
    const SRECT back = Load<SRECT>(bytes);
    EXPECT_TRUE(RectIsEmpty(&back));
    EXPECT_EQ(back.xmax, rectEmptyValue);
    EXPECT_EQ(back.ymin, rectEmptyValue);
    EXPECT_EQ(back.ymax, rectEmptyValue);

    const SPOINT unset{rectEmptyValue, rectEmptyValue};
    EXPECT_EQ(Load<SPOINT>(Store(unset)), unset);
}

TEST(GeometryArchiveTest, ShortDataFails)
{
    // A matrix needs 6 * 4 = 24 bytes; with 23 the last field is one byte short.
    EXPECT_THROW(Load<MATRIX>(std::vector<uint8_t>(23, 0)), CArchiveException);
}

} // namespace geometry_archive_tests
