// The Qt drawbot: pixels copied onto a QImage arrive byte for byte, and
// buffer images wrap their pixels without converting them.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <vector>

#include "nubraui/drawbot/QtDrawbot.h"
#include "nubraui/drawbot/EncodedImage.h"

namespace {

using namespace nubraui::drawbot;

// A premultiplied buffer with transparent, half transparent and opaque pixels.
std::vector<uint32_t> Pattern(int w, int h)
{
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // At x 2, y 1 alpha is 74 + 11 = 85, red 85 * 2 / 6 = 28, green 85 * 1 / 4 = 21 and
            // blue 42. No channel can exceed alpha, which a premultiplied pixel requires.
            const uint32_t a = static_cast<uint32_t>((x * 37 + y * 11) % 256);
            const uint32_t r = a * static_cast<uint32_t>(x % 7) / 6, g = a * static_cast<uint32_t>(y % 5) / 4,
                           b = a / 2;
            px[static_cast<size_t>(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
        }
    return px;
}

TEST(QtDrawbot, CopiedPixelsAreIdenticalBytesOnThePremultipliedImage)
{
    const int w = 23, h = 17;
    std::vector<uint32_t> px = Pattern(w, h);
    struct Case {
        const char* name;
        PixelRect source;
        int dx, dy;
    } cases[] = {
        {"whole buffer", {0, 0, w, h}, 0, 0},
        {"a strip moved", {3, 4, 10, 5}, 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage target(w, h, QImage::Format_ARGB32_Premultiplied);
        // Opaque red shows both mistakes: a pixel written outside the rectangle, and a transparent
        // source pixel that was blended over the target instead of replacing it.
        target.fill(Qt::red);
        {
            // The painter must be finished before the image is read, hence the inner scope.
            QPainter painter(&target);
            QtDrawbot bot(&painter);
            bot.DrawPixels(reinterpret_cast<const uint8_t*>(px.data()), w, h, w * 4, c.source, c.dx, c.dy);
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t got = reinterpret_cast<const uint32_t*>(target.constScanLine(y))[x];
                // Goes back from the target to the source: in the second case target 7, 2 comes
                // from source 3, 4.
                const int sx = x - c.dx + c.source.x, sy = y - c.dy + c.source.y;
                const bool inside = x >= c.dx && x < c.dx + c.source.width && y >= c.dy && y < c.dy + c.source.height;
                // The source is indexed only when the point is inside, because outside it the
                // position can be negative: x 0 gives 0 - 7 + 3 = -4.
                const uint32_t want = inside ? px[static_cast<size_t>(sy) * w + sx] : 0xffff0000u;
                ASSERT_EQ(got, want) << x << "," << y;
            }
    }
}

TEST(QtDrawbot, BufferImagesWrapTheirPixelsAndFreeThemOnce)
{
    QtDrawSupplier supplier;
    int freed = 0;
    // Two rows of 8 pixels at 4 bytes each, 64 bytes in all, so a row takes the 32 bytes passed
    // below.
    auto* data = new uint8_t[8 * 4 * 2]();
    data[0] = 0x40;
    {
        BufferImageP image = supplier.NewBufferImage(8, 2, 32, kLayoutPremultipliedARGB32, data,
                                                     [&](uint8_t* p) { ++freed; delete[] p; });
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Data(), data);
        const QImage* q = ImageOf(*image);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->format(), QImage::Format_ARGB32_Premultiplied);
        // The same address proves that the pixels were wrapped and not copied, so the buffer has
        // to live as long as the image does.
        EXPECT_EQ(q->constBits(), data);
        EXPECT_EQ(freed, 0);
    }
    EXPECT_EQ(freed, 1);
    // An unknown layout or a row too short gives no image and frees the pixels.
    auto* other = new uint8_t[16]();
    // Four pixels need 16 bytes a row and only 8 are offered. The supplier owns the buffer from
    // the moment of the call, even when it refuses, so a caller must not delete it again.
    EXPECT_FALSE(supplier.NewBufferImage(4, 1, 8, 1, other, [&](uint8_t* p) { ++freed; delete[] p; }));
    EXPECT_EQ(freed, 2);
}

// PNG bytes become a premultiplied image of their size and pixels; bytes
// that hold no picture (cut short, or none) give none.
TEST(QtDrawbot, EncodedPicturesAreReadIntoPremultipliedImages)
{
    QImage drawn(5, 3, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    // One half transparent pixel is enough to tell premultiplied from plain colour: red 255 at
    // alpha 128 must be stored as 128.
    drawn.setPixel(1, 2, qRgba(255, 0, 0, 128));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(drawn.save(&buffer, "PNG"));
    }
    QtDrawSupplier supplier;
    const auto* bytes = reinterpret_cast<const uint8_t*>(png.constData());
    BufferImageP image = supplier.DecodeImage(bytes, static_cast<size_t>(png.size()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 5);
    EXPECT_EQ(image->Height(), 3);
    const QImage* q = ImageOf(*image);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(q->pixel(1, 2), qPremultiply(qRgba(255, 0, 0, 128)));
    EXPECT_EQ(qAlpha(q->pixel(0, 0)), 0);

    // Twenty bytes end inside the PNG header, after the width and before the height.
    EXPECT_FALSE(supplier.DecodeImage(bytes, 20));
    const uint8_t text[] = "not a picture";
    EXPECT_FALSE(supplier.DecodeImage(text, sizeof text));
    EXPECT_FALSE(supplier.DecodeImage(nullptr, 0));
}

namespace {

QByteArray EncodedPicture(int width, int height, const char* format)
{
    // A format without alpha can be saved in all the file types the cases ask for.
    QImage drawn(width, height, QImage::Format_RGB32);
    drawn.fill(QColor(20, 120, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The result of saving is not looked at here; a format that cannot be written leaves the bytes
    // empty, which the test asserts against.
    drawn.save(&buffer, format);
    return bytes;
}

// The PNG with its header claiming another size (its checksum mended).
QByteArray ClaimingSize(QByteArray png, uint32_t width, uint32_t height)
{
    // Writes the number with its highest byte first, as PNG stores it: 60000 becomes 00 00 EA 60.
    auto put = [&](int at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = static_cast<char>(value >> (24 - 8 * i));
    };
    // The signature takes 8 bytes and the chunk's length and type 4 each, so the width starts at
    // 16 and the height at 20.
    put(16, width);
    put(20, height);
    uint32_t crc = 0xFFFFFFFFu;
    // The checksum covers the chunk's type and its 13 data bytes, 12 to 28, and is stored right
    // behind them at 29. Without mending it a decoder could refuse the file for its checksum, and
    // the test would say nothing about the size.
    for (int i = 12; i < 29; ++i) {
        crc ^= static_cast<uint8_t>(png[i]);
        // Subtracting the low bit from zero gives all ones or all zeros, so the polynomial is
        // applied only when that bit was set.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(29, ~crc);
    return png;
}

} // namespace

// Only PNG and JPEG files are read, whole, and of at most the side an icon
// may have: the size a file claims is refused before its pixels are decoded.
TEST(QtDrawbot, EncodedPicturesAreIconsOfPngOrJpegFiles)
{
    const QByteArray png = EncodedPicture(6, 4, "PNG");
    struct Case {
        const char* what;
        QByteArray bytes;
        int width;  // 0: no picture
    };
    // The limit itself is accepted and one pixel more is refused, tried for width and height
    // separately. Cutting 20 bytes removes the 12-byte end chunk and reaches into the chunk before
    // it. The BMP and GIF cases are refused for their file type.
    const Case cases[] = {
        {"a PNG file", png, 6},
        {"a JPEG file", EncodedPicture(6, 4, "JPEG"), 6},
        {"the widest icon", EncodedPicture(kMaxEncodedImageSide, 1, "PNG"), kMaxEncodedImageSide},
        {"wider than an icon", EncodedPicture(kMaxEncodedImageSide + 1, 1, "PNG"), 0},
        {"taller than an icon", EncodedPicture(1, kMaxEncodedImageSide + 1, "PNG"), 0},
        {"a header claiming 60000 pixels a side", ClaimingSize(png, 60000, 60000), 0},
        {"a header claiming no pixels", ClaimingSize(png, 0, 4), 0},
        {"a PNG cut short", png.left(png.size() - 20), 0},
        {"a PNG signature over text", QByteArray("\x89PNG\r\n\x1a\nrest", 12), 0},
        {"a BMP file", EncodedPicture(6, 4, "BMP"), 0},
        {"a GIF file", QByteArray::fromHex("47494638396101000100800000000000ffffff21f904010000000"
                                           "02c00000000010001000002024401003b"), 0},
    };
    QtDrawSupplier supplier;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.isEmpty());
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.constData());
        const auto size = static_cast<size_t>(c.bytes.size());
        const QImage read = ReadEncodedImage(bytes, size);
        // An image that could not be read is null and has width 0, so this line also covers the
        // refusals.
        EXPECT_EQ(read.width(), c.width);
        BufferImageP image = supplier.DecodeImage(bytes, size);
        // The supplier must accept and refuse exactly the same files as the reader beneath it.
        EXPECT_EQ(image != nullptr, c.width != 0);
        if (image)
            EXPECT_EQ(image->Width(), c.width);
    }
}

TEST(QtDrawbot, ImagesTakeAnOpacityAndEllipsesAreOutlines)
{
    QImage target(30, 30, QImage::Format_ARGB32_Premultiplied);
    target.fill(0);
    QtDrawSupplier supplier;
    auto* data = new uint8_t[4];
    const uint32_t red = 0xFFFF0000u;
    // Copies the pixel as a whole number, so its bytes land in the machine's own order, the order
    // the image format uses.
    std::memcpy(data, &red, 4);
    BufferImageP image =
        supplier.NewBufferImage(1, 1, 4, kLayoutPremultipliedARGB32, data, [](uint8_t* p) { delete[] p; });
    ASSERT_TRUE(image);
    {
        QPainter painter(&target);
        QtDrawbot bot(&painter);
        // A quarter of 255 is 63.75, so the pixel's alpha comes to about 64.
        bot.DrawImageWithOpacity(*image, 1, 1, 0.25f);
        bot.DrawImage(*image, 2, 1);
        // The outline touches the top of its box at 15, 5 and leaves the middle at 15, 15 empty,
        // which a filled ellipse would not.
        bot.StrokeEllipse({5, 5, 25, 25}, {0, 0, 1, 1}, 1);
    }
    EXPECT_NEAR(qAlpha(target.pixel(1, 1)), 64, 1);
    EXPECT_EQ(qAlpha(target.pixel(2, 1)), 255);
    EXPECT_EQ(qAlpha(target.pixel(15, 15)), 0);
    EXPECT_GT(qAlpha(target.pixel(15, 5)), 0);
}

TEST(QtDrawbot, TurnsFollowThePainterAndTextWidthsItsFont)
{
    QImage image(20, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // Starts at -1 so that the zero expected for empty text has to come from the call.
    float one = 0, three = 0, none = -1;
    {
        QPainter painter(&image);
        QtDrawbot bot(&painter);
        bot.SaveState();
        // The order matters: moving first and turning second makes the turn happen around the
        // point 0, 30. The other way round the shift itself would be turned.
        bot.Translate(0, 30);
        bot.Rotate(-90);
        bot.FillRect({0, 0, 6, 3}, ColorRGBA{0, 0, 0, 1});
        bot.RestoreState();
        one = bot.TextWidth(u"1", 11);
        three = bot.TextWidth(u"100", 11);
        none = bot.TextWidth(u"", 11);
    }
    // A counter-clockwise quarter turn: (u, v) lands on (v, 30 - u).
    int black = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            if (image.pixel(x, y) == 0xFF000000u) {
                ++black;
                EXPECT_TRUE(x < 3 && y >= 24 && y < 30) << x << "," << y;
            }
    // The 6 by 3 rectangle lands on x 0 to 2 and y 24 to 29. Eighteen black pixels, all inside
    // that area, mean that it is filled without gaps or soft edges.
    EXPECT_EQ(black, 18);
    EXPECT_GT(one, 0.0f);
    EXPECT_GT(three, one);
    EXPECT_EQ(none, 0.0f);
}

TEST(QtDrawbot, PathsPensClipBoundsAndFontMetricsGoThroughThePainter)
{
    QImage image(30, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    RectT<float> clip{};
    FontMetrics metrics;
    {
        QPainter painter(&image);
        QtDrawbot bot(&painter);
        Path rect;
        // The corners 2, 2 and 6, 5 enclose 4 by 3 pixels, the 12 counted below.
        rect.AddRect({2, 2, 6, 5});
        bot.FillPath(rect, ColorRGBA{0, 0, 0, 1});
        // A dashed one-pixel line: ink, gap, gap, ink ...
        Path line;
        // A height of 10.5 is the middle of pixel row 10, so a pen one pixel wide covers that row
        // alone and does not spread over two.
        line.MoveTo(0, 10.5f);
        line.LineTo(12, 10.5f);
        bot.StrokePath(line, Pen{ColorRGBA{0, 0, 0, 1}, 1, {1, 2}});
        bot.SaveState();
        bot.ClipToRect({5, 4, 15, 9});
        // Has to be read before RestoreState, which takes the clip away again.
        clip = bot.GetClipBounds();
        bot.RestoreState();
        metrics = bot.GetFontMetrics(11);
    }
    int filled = 0;
    // Stops at row 8 so that the dashed line at row 10 is not counted with the rectangle.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 30; ++x)
            filled += image.pixel(x, y) == 0xFF000000u ? 1 : 0;
    EXPECT_EQ(filled, 12);
    // One pixel of ink and two of gap repeat every three pixels, so 12 pixels hold ink at 0, 3, 6
    // and 9.
    int dashes = 0;
    for (int x = 0; x < 12; ++x)
        dashes += qGray(image.pixel(x, 10)) < 128 ? 1 : 0;
    EXPECT_EQ(dashes, 4);
    EXPECT_EQ(clip.left, 5);
    EXPECT_EQ(clip.top, 4);
    EXPECT_EQ(clip.right, 15);
    EXPECT_EQ(clip.bottom, 9);
    EXPECT_GT(metrics.ascent, 0);
    // The descent is a distance below the baseline and therefore positive, not a negative offset.
    EXPECT_GT(metrics.descent, 0);
}

} // namespace
