// The rulers as the screen shows them: painted through the Qt drawbot into
// an image, the ticks and labels land on the pixels the raster drawbot
// puts them on.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>

#include "Stage/RulerTicks.h"
#include "Stage/UI_Ruler.h"
#include "nubraui/drawbot/QtDrawbot.h"
#include "nubraui/drawbot/RasterDrawbot.h"
#include "nubraui/ui/Theme.h"

namespace {

using nubraui::drawbot::PremultipliedARGB;

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_app = std::make_unique<QGuiApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[24] = "kesto_StageRulers_qt";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QGuiApplication> m_app;
};
[[maybe_unused]] ::testing::Environment* const s_gui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

QImage PaintOnQt(UI_Ruler& ruler, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    nubraui::drawbot::QtDrawbot bot(&painter);
    ruler.UI_Paint(bot, ruler.UI_GetLocalRectF());
    return image;
}

TEST(RulerOnQt, PixelsAtFullSizeTickEveryFivePixelsAndLabelEveryFifty)
{
    UI_RulerView host(nullptr, kRulerHorizontal);
    host.UI_SetSize(400, 16);
    UI_Ruler& ruler = *host.GetRuler();
    ruler.Set(-20, 3277, 20, true);   // document pixel 0 at x = 20
    const QImage image = PaintOnQt(ruler, 400, 16);
    nubraui::drawbot::RasterDrawbot raster(400, 16);
    ruler.UI_Paint(raster, ruler.UI_GetLocalRectF());

    const uint32_t ink = PremultipliedARGB(nubraui::ui::GetColor(nubraui::ui::kRulerInk));
    const uint32_t paper = PremultipliedARGB(nubraui::ui::GetColor(nubraui::ui::kRulerBackground));
    for (int x = 0; x < 400; ++x) {
        SCOPED_TRACE(x);
        // The tick rows are the raster's, pixel for pixel.
        for (int y = 11; y < 16; ++y)
            EXPECT_EQ(image.pixel(x, y), raster.Pixel(x, y)) << y;
        const int at = x - 20;
        EXPECT_EQ(image.pixel(x, 15) == ink, at % 5 == 0);
        if (at >= 0 && at % 50 == 0 && x + 45 <= 400) {
            // A label right of the tick, nothing but background further on.
            int labelInk = 0, gapInk = 0;
            for (int y = 0; y < 11; ++y) {
                for (int dx = 3; dx < 30; ++dx)
                    labelInk += image.pixel(x + dx, y) != paper ? 1 : 0;
                for (int dx = 33; dx < 45; ++dx)
                    gapInk += image.pixel(x + dx, y) != paper ? 1 : 0;
            }
            EXPECT_GT(labelInk, 10);
            EXPECT_EQ(gapInk, 0);
        }
    }
}

TEST(RulerOnQt, LeftRulerLabelsTurnAndSitBesideTheirTicks)
{
    UI_RulerView host(nullptr, kRulerVertical);
    host.UI_SetSize(16, 300);
    UI_Ruler& ruler = *host.GetRuler();
    ruler.Set(-10, 3277, 20, true);   // document pixel 0 at y = 10
    const QImage image = PaintOnQt(ruler, 16, 300);
    const uint32_t paper = PremultipliedARGB(nubraui::ui::GetColor(nubraui::ui::kRulerBackground));
    // The label of 100 reads upwards in the columns left of the baseline
    // (x < 9), below its tick at y = 10 + 100 + 1.
    int below = 0, above = 0;
    for (int x = 0; x < 9; ++x) {
        for (int y = 113; y < 140; ++y)
            below += image.pixel(x, y) != paper ? 1 : 0;
        for (int y = 90; y < 110; ++y)
            above += image.pixel(x, y) != paper ? 1 : 0;
    }
    EXPECT_GT(below, 10);
    EXPECT_EQ(above, 0);
}

} // namespace
