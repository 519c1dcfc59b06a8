// A page drawn offscreen and copied through the Qt drawbot onto an
// offscreen QImage arrives byte for byte.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "DrawTestSupport.h"
#include "nubraui/drawbot/QtDrawbot.h"

namespace {

using namespace drawtest;

TEST(DrawbotCopy, PageCopiedOntoAQImageIsByteIdentical)
{
    TestShape shape;
    const uint16_t outline = shape.Line(Line(60, kBlack));
    shape.AddRect(100, 100, 1500, 900, outline);
    shape.AddRect(700, 300, 1900, 1300, outline);
    shape.Paint(300, 300, shape.Fill(Solid(0x80ff0000u)));
    shape.Paint(1000, 600, shape.Fill(Linear(kRed, kBlue, MATRIX{4000, 0, 0, 4000, 1000, 600})));
    shape.Paint(1700, 1100, shape.Fill(Solid(kGreen)));
    Page page(110, 80, 1.0, true, 0);
    page.draw->DrawShape(&shape.s, false);

    QImage target(110, 80, QImage::Format_ARGB32_Premultiplied);
    // The page starts from background 0, so its clear pixels must replace the yellow too; a copy
    // that blended would leave yellow outside the shapes.
    target.fill(Qt::yellow);
    {
        // The painter ends with this block, before the image is read.
        QPainter painter(&target);
        nubraui::drawbot::QtDrawbot bot(&painter);
        page.draw->CopyToScreen(&bot, nullptr, 0, 0);
    }
    WriteBuffer(page.bits, "drawbot-copy");
    // Two blank buffers would also match, so the page must hold enough painted pixels.
    EXPECT_GT(Painted(page.bits, 0), 1000);
    // Rows are compared one by one, 110 pixels of 4 bytes each, so the two strides need not agree.
    for (int32_t y = 0; y < 80; ++y)
        ASSERT_EQ(0, memcmp(target.constScanLine(y), page.bits.Row(y), 110 * 4)) << y;
}

} // namespace
